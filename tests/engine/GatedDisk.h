#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/media/WritableFile.h"

// A disk whose writes wait until the test opens its gate: an encoder or disk as slow as the test
// wants. `waiting` counts the writes held at the gate right now. Closes wait likewise while
// `closable` is false (`closing` counts them), and report a failure while `closeFails`.
class GatedDisk final : public WritableFile {
public:
    struct Gate {
        std::atomic<bool> open{true};
        std::atomic<int> waiting{0};
        std::atomic<bool> closable{true};
        std::atomic<int> closing{0};
        std::atomic<bool> closeFails{false};
    };
    GatedDisk(std::unique_ptr<WritableFile> file, Gate& gate) : m_file(std::move(file)), m_gate(gate) {}
    bool WriteAt(uint64_t offset, std::initializer_list<Bytes> pieces) override {
        if (!m_gate.open) {
            ++m_gate.waiting;
            while (!m_gate.open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --m_gate.waiting;
        }
        return m_file->WriteAt(offset, pieces);
    }
    bool Truncate(uint64_t size) override { return m_file->Truncate(size); }
    bool Close() override {
        if (!m_gate.closable) {
            ++m_gate.closing;
            while (!m_gate.closable) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --m_gate.closing;
        }
        return m_file->Close() && !m_gate.closeFails;
    }

    // Opens files on disk behind `gate`.
    static FileOpener Opener(Gate& gate) {
        return [&gate](const std::string& path, std::string* error) -> std::unique_ptr<WritableFile> {
            auto file = OpenWritableFile(path, error);
            return file ? std::make_unique<GatedDisk>(std::move(file), gate) : nullptr;
        };
    }

    // Stands files behind `gate`.
    static FileWrapper Wrapper(Gate& gate) {
        return
            [&gate](const std::string&, std::unique_ptr<WritableFile> file) -> std::unique_ptr<WritableFile> {
                return std::make_unique<GatedDisk>(std::move(file), gate);
            };
    }

private:
    std::unique_ptr<WritableFile> m_file;
    Gate& m_gate;
};
