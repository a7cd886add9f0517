/*
 * Parses in 64 bits first, so 2147483648 is read and then refused instead of wrapping.
 */
#include "dialogkit/AppSettingsText.h"

std::optional<int32_t> ReadInt32(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}
