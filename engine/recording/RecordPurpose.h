#pragma once
#include <array>
#include <optional>
#include <string>

// What a recording is for. Each purpose has a bank of writers, one per display slot; a recording
// step writes the slot's frame into the banks in this order.
enum class RecordPurpose { Manual = 0, Period, Scheduler, Motion, Cache };
constexpr int kRecordPurposeCount = 5;

constexpr std::array<RecordPurpose, kRecordPurposeCount> kRecordPurposes = {
    RecordPurpose::Manual, RecordPurpose::Period, RecordPurpose::Scheduler, RecordPurpose::Motion,
    RecordPurpose::Cache};

// The key commands and file names use: "video" (manual), "period", "scheduler", "motion", "cache".
const char* PurposeKey(RecordPurpose purpose);
// The purpose of a key; none for any other text.
std::optional<RecordPurpose> PurposeOfKey(const std::string& key);
