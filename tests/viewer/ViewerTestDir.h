/*
 * Base fixture that gives each test its own program folder through an environment variable and
 * adds byte-level file helpers; a derived SetUp has to call this one before it uses Dir(), since
 * m_dir is empty until then.
 */
#pragma once
// A fresh program folder for the viewer, removed afterwards; the viewer's paths point into it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/app/ProgramDir.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"

class ViewerTestDir : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = m_temp.Path().string();
        SetProgramDirVariable("KELVIEW_PROGRAM_DIR");
        ::setenv("KELVIEW_PROGRAM_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("KELVIEW_PROGRAM_DIR"); }
    std::filesystem::path Dir() const { return m_dir; }

    static std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) { return ::ReadBytes(p); }
    static void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary, so the file is closed when this statement ends and a read
        // that follows sees the bytes.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    TempFolder m_temp{"kv-viewer"};
    std::string m_dir;
};
