#pragma once
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>

// The hub's window timers: each has a running flag; Set starts it only when the flag is clear,
// Kill stops it and clears the flag. A tick calls the function given to Set. UI thread.
class HubTimers : public QObject {
    Q_OBJECT
public:
    explicit HubTimers(QObject* parent = nullptr) : QObject(parent) {}

    // Starts timer `id` (period in ms; `singleShot` ticks once) unless it is already set.
    void Set(int id, int periodMs, std::function<void()> onTick, bool singleShot = false);
    void Kill(int id);
    bool IsSet(int id) const;

private:
    std::map<int, QTimer*> m_timers;
};
