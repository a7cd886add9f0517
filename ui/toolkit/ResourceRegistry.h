#pragma once
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

// The programs' resources by number, in place of a resource section: "JPEG" pictures (the skins),
// bitmaps, cursors and icons from the Qt resources of the resources library, strings from the string
// table. A picture is decoded once and kept; scaled copies are kept by id and size, so painting never
// decodes or rescales again. Pictures may be asked for from any thread, cursors and icons on the UI
// thread only. A missing or undecodable id gives a null result and one line on stderr.
class CResourceRegistry {
public:
    static CResourceRegistry& Instance();

    QImage Picture(int id);
    // Picture `id` scaled smoothly to exactly `size`; null for a missing id or an empty size.
    QImage ScaledPicture(int id, QSize size);
    QImage Bitmap(int id);
    // The cursor with the hotspot stored with it; the arrow when missing.
    QCursor Cursor(int id);
    QIcon Icon(int id);
    std::string String(int id);  // "" when unknown
    // A program's own text for string `id`, which stands before the shared table's.
    void SetOwnString(int id, const std::string& text);

    // Pictures, bitmaps, cursors and icons are looked up under `prefix` (e.g. ":/kelview/") first,
    // then in the shared table: a program's own pictures stand before the shared ones. Forgets
    // what was loaded before.
    void SetOverlayPrefix(const std::string& prefix);

    // How often picture `id` was decoded, and scaled to `size`: what the caches are for.
    int DecodeCount(int id) const;
    int ScaleCount(int id, QSize size) const;
    // Every resource asked for so far that the tables lack, as "kind id" (e.g. "jpeg 540").
    std::vector<std::string> MissingResources() const;

    CResourceRegistry(const CResourceRegistry&) = delete;
    CResourceRegistry& operator=(const CResourceRegistry&) = delete;

private:
    CResourceRegistry();
    QImage Load(const std::string& kind, int id);

    using SizeKey = std::tuple<int, int, int>;  // id, width, height
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, int>, QImage> m_images;  // a null image remembers a missing id
    std::map<SizeKey, QImage> m_scaled;
    std::map<int, int> m_decodes;
    std::map<SizeKey, int> m_scales;
    std::map<int, QCursor> m_cursors;
    std::map<int, QIcon> m_icons;
    QString m_overlay;
    std::map<int, std::string> m_ownStrings;
};
