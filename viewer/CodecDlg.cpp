/*
 * Builds the codec dialog on top of CCodecChooserBase and shows the properties of a row. The
 * constructor gives the base the table's layout and a function that turns a row into its two
 * cells, then adds the three property fields that ShowRow fills. ChosenPath and StoreChoice read
 * the row back through the base's Chosen, and both handle a null one.
 */
#include "viewer/CodecDlg.h"

#include <QGroupBox>
#include <QLineEdit>

#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "viewer/GeneralData.h"

namespace kelview {

namespace {

QString PathOf(const CompressorInfo& row) {
    return row.encoder ? QString::fromUtf8(row.encoder) : QString();
}

// The whole name must match, letter case included.
bool IsRecommended(const QString& name) {
    return name == "Microsoft Windows Media Video 9" || name == "Xvid MPEG-4 Codec";
}

}  // namespace

CVCCodecDlg::CVCCodecDlg(QWidget* parent)
    : CCodecChooserBase({QSize(562, 380),
                         {{"Codec Name", 200}, {"Path", 500}},
                         false,
                         [](const CompressorInfo& row) {
                             return QStringList{QString::fromUtf8(row.name), PathOf(row)};
                         },
                         188,
                         552,
                         341},
                        parent) {
    auto* group = new QGroupBox("Currect Codec Properties", this);
    group->setGeometry(10, 215, 370, 115);
    m_driver = MakeField(group, kDriverId, "Driver File:", 10, 22, 220);
    m_code = MakeField(group, kCodeId, "FourCC Code:", 10, 52, 220);
    m_note = MakeField(group, kNoteId, "Note:", 10, 82, 220);
    // One column of boxes inside the group, after its longest label.
    const int boxX = std::max({m_driver->x(), m_code->x(), m_note->x()});
    // The boxes start at the rightmost of their three left edges and all end at x 360, 10 short of
    // the group's width: with boxX 90 each is 270 wide.
    for (QLineEdit* box : {m_driver, m_code, m_note})
        box->setGeometry(boxX, box->y(), 360 - boxX, box->height());

    for (auto* button : {MakeDialogButton(this, kSettingsId, "Settings...", QRect(385, 300, 76, 24)),
                         MakeDialogButton(this, kAboutId, "About", QRect(464, 300, 76, 24))}) {
        button->ShowDisabled();
        button->setEnabled(false);
    }
}

void CVCCodecDlg::SetCurrent(const std::string& name) {
    SelectRow(FindCompressorByName(name), true);  // the property boxes stay empty until a row is clicked
}

QString CVCCodecDlg::ChosenPath() const {
    return Chosen() ? PathOf(*Chosen()) : QString();
}

bool CVCCodecDlg::StoreChoice(CGeneralData& data) const {
    const CompressorInfo* chosen = Chosen();
    if (!chosen) return false;
    data.m_strCodecName = chosen->name;
    // The cast keeps the 32 bits, so a code above 0x7FFFFFFF is passed on as a negative number.
    data.m_dwCodecHandler = static_cast<int32_t>(chosen->handler);
    data.m_dwStreamType = CGeneralData::kCodeVids;
    return true;
}

QString CVCCodecDlg::CodeText(uint32_t handler) {
    QString text(4, ' ');
    // Lowest byte first: 0x44495658 gives 58, 56, 49, 44 in hex, read as "XVID". A zero byte
    // leaves the blank the text started with.
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((handler >> (8 * i)) & 0xFF);
        if (c >= 0x20 && c < 0x7F) text[i] = QChar(c);
    }
    return text;
}

void CVCCodecDlg::ShowRow(const CompressorInfo& row) {
    CCodecChooserBase::ShowRow(row);
    m_driver->setText(PathOf(row));
    m_code->setText(CodeText(row.handler));
    m_note->setText(IsRecommended(QString::fromUtf8(row.name)) ? "Recommanded" : QString());
}

}  // namespace kelview
