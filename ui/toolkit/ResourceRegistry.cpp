/*
 * Looks up skin pictures, cursors, icons and strings by number for the whole process and keeps
 * what it has loaded. Images go through Load, which tries the overlay first and then the built-in
 * resources; scaled pictures, cursors and icons are derived from its result and cached separately.
 * Changing the overlay empties these caches, so later requests load again. Strings take another
 * path: own texts first, then the string table.
 */
#include "ui/toolkit/ResourceRegistry.h"

#include <QPixmap>
#include <cstdio>

#include "platform/app/StringTable.h"
#include "resources/tools/SkinTable.h"

// The resources library registers its files here; the call must stand outside any namespace.
static void InitSkinResources() {
    Q_INIT_RESOURCE(skins);
}

CResourceRegistry& CResourceRegistry::Instance() {
    static CResourceRegistry registry;
    return registry;
}

CResourceRegistry::CResourceRegistry() {
    InitSkinResources();
}

QImage CResourceRegistry::Load(const std::string& kind, int id) {
    std::lock_guard lock(m_mutex);
    auto key = std::make_pair(kind, id);
    // Failed loads are cached as null images too, so a resource that is not there is reported once
    // and not tried again until the overlay changes.
    if (auto it = m_images.find(key); it != m_images.end()) return it->second;
    const QString path = QString::fromStdString(SkinResourcePath(kind, id));
    QImage image;
    // Prefix and path are joined as they stand, so a directory prefix must bring its own trailing
    // separator.
    if (!m_overlay.isEmpty()) image = QImage(m_overlay + path);
    if (image.isNull()) image = QImage(QStringLiteral(":/") + path);
    // Counts attempts that got past the cache, failed ones included.
    if (kind == "jpeg") ++m_decodes[id];
    if (image.isNull())
        std::fprintf(stderr, "resources: no %s resource %d\n", kind == "jpeg" ? "JPEG" : kind.c_str(), id);
    else if (image.format() != QImage::Format_RGB32 && !image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB32);
    m_images[key] = image;
    return image;
}

void CResourceRegistry::SetOverlayPrefix(const std::string& prefix) {
    std::lock_guard lock(m_mutex);
    m_overlay = QString::fromStdString(prefix);
    // Decode and scale counts and own strings are kept. Images handed out earlier stay valid, as
    // QImage shares its data by reference count.
    m_images.clear();
    m_scaled.clear();
    m_cursors.clear();
    m_icons.clear();
}

QImage CResourceRegistry::Picture(int id) {
    return Load("jpeg", id);
}

QImage CResourceRegistry::ScaledPicture(int id, QSize size) {
    if (size.isEmpty()) return {};
    // Fetched before the lock below, because Load takes the same mutex itself.
    QImage original = Picture(id);
    if (original.isNull()) return {};
    if (original.size() == size) return original;
    std::lock_guard lock(m_mutex);
    SizeKey key{id, size.width(), size.height()};
    auto it = m_scaled.find(key);
    if (it == m_scaled.end()) {
        it = m_scaled.emplace(key, original.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                 .first;
        // Counted when a copy is really made, so a repeated request for the same size leaves the
        // number unchanged.
        ++m_scales[key];
    }
    return it->second;
}

QImage CResourceRegistry::Bitmap(int id) {
    return Load("bitmap", id);
}

QCursor CResourceRegistry::Cursor(int id) {
    if (auto it = m_cursors.find(id); it != m_cursors.end()) return it->second;
    QImage image = Load("cursor", id);
    QCursor cursor(Qt::ArrowCursor);
    if (!image.isNull()) {
        // The hot spot is read from the image's text entry as "x,y": "5,7" gives (5, 7). Without
        // exactly two parts it is (0, 0), and a part that is no number becomes 0.
        const QStringList hot = image.text(QStringLiteral("hotspot")).split(',');
        int x = hot.size() == 2 ? hot[0].toInt() : 0, y = hot.size() == 2 ? hot[1].toInt() : 0;
        cursor = QCursor(QPixmap::fromImage(image), x, y);
    }
    // When the image is null, the arrow is cached under this id.
    return m_cursors.emplace(id, cursor).first->second;
}

QIcon CResourceRegistry::Icon(int id) {
    if (auto it = m_icons.find(id); it != m_icons.end()) return it->second;
    QImage image = Load("icon", id);
    // A null image gives an empty QIcon, cached like a real one.
    return m_icons.emplace(id, image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image))).first->second;
}

std::string CResourceRegistry::String(int id) {
    {
        // The inner block ends the lock before the string table is asked.
        std::lock_guard lock(m_mutex);
        auto it = m_ownStrings.find(id);
        if (it != m_ownStrings.end()) return it->second;
    }
    return LoadStringResource(id);
}

void CResourceRegistry::SetOwnString(int id, const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_ownStrings[id] = text;
}

int CResourceRegistry::DecodeCount(int id) const {
    std::lock_guard lock(m_mutex);
    auto it = m_decodes.find(id);
    return it == m_decodes.end() ? 0 : it->second;
}

int CResourceRegistry::ScaleCount(int id, QSize size) const {
    std::lock_guard lock(m_mutex);
    auto it = m_scales.find({id, size.width(), size.height()});
    return it == m_scales.end() ? 0 : it->second;
}

std::vector<std::string> CResourceRegistry::MissingResources() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> missing;
    // The null entries in the cache are the failed loads since the overlay was last set, listed
    // for example as "jpeg 12".
    for (const auto& [key, image] : m_images)
        if (image.isNull()) missing.push_back(key.first + " " + std::to_string(key.second));
    return missing;
}
