/*
 * Turns recording purposes into text keys and back; the reverse lookup searches with the forward
 * switch, so a key is spelled in one place only.
 */
#include "engine/recording/RecordPurpose.h"

const char* PurposeKey(RecordPurpose purpose) {
    switch (purpose) {
        case RecordPurpose::Manual:
            return "video";
        case RecordPurpose::Period:
            return "period";
        case RecordPurpose::Scheduler:
            return "scheduler";
        case RecordPurpose::Motion:
            return "motion";
        case RecordPurpose::Cache:
            return "cache";
    }
    return "";
}

std::optional<RecordPurpose> PurposeOfKey(const std::string& key) {
    // The match is exact and case-sensitive: "video" gives Manual, while "manual" or "Video" gives
    // none.
    for (RecordPurpose p : kRecordPurposes)
        if (key == PurposeKey(p)) return p;
    return std::nullopt;
}
