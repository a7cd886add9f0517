/*
 * Fills in the shared codec chooser for a camera record. The camera's stored codec goes in through
 * SetCurrent, which looks for its row, and the picked row comes back through StoreChoice.
 */
#include "camerasettings/CodecDlg.h"

#include <QLineEdit>

#include "core/CameraData.h"

CVCCodecDlg::CVCCodecDlg(QWidget* parent)
    : CCodecChooserBase({QSize(562, 265),
                         {{"Codec Name", 400}},
                         true,
                         [](const CompressorInfo& row) { return QStringList{QString::fromUtf8(row.name)}; },
                         192,
                         552,
                         231},
                        parent) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

// The text box shows the stored name even when no row matches it. The handler code is a fallback
// for non-DMO codecs alone, so a DMO codec is matched by name or not at all.
void CVCCodecDlg::SetCurrent(const std::string& name, uint32_t handler, bool isDmo) {
    CurrentBox()->setText(QString::fromStdString(name));
    const CompressorInfo* row = FindCompressorByName(name);
    if (!row && !isDmo) row = FindCompressorByCode(handler);
    SelectRow(row, false);
}

void CVCCodecDlg::SetCurrent(const CCameraData& camera) {
    SetCurrent(camera.m_strCodecName, static_cast<uint32_t>(camera.m_fccHandler), camera.m_bDmoCodec != 0);
}

bool CVCCodecDlg::StoreChoice(CCameraData& camera) const {
    const CompressorInfo* chosen = Chosen();
    if (!chosen) return false;
    camera.m_strCodecName = chosen->name;
    camera.m_fccHandler = static_cast<int32_t>(chosen->handler);
    // "vids" is the stream type code for video.
    camera.m_fccType = CCameraData::FourCC("vids");
    camera.m_bDmoCodec = 0;
    camera.m_clsidEncoder = {};
    return true;
}
