#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogkit/SwitchBoxes.h"
#include "ui/toolkit/AnchorDialog.h"
#include "ui/toolkit/JpegPicture.h"
#include "viewer/GeneralData.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class CSkinImageHandButton;

namespace kelview {

// The viewer's "basic" settings page: the start-up switches, the server to watch (address, port,
// login), the picture rate and the recording compressor. Every control loads on its own, so a bad
// stored address leaves the others filled; the credentials show even while the login is off, so they
// are saved unchanged. UI thread.
class CGenBasicPage : public CAnchorDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 416;
    static constexpr int kSkinId = 980;
    enum ControlIdNumber {
        kAddress = 2018,
        kPort = 1089,
        kNeedLogin = 2019,
        kUserName = 1082,
        kPassword = 1083,
        kRate = 1101,
        kCodecName = 1092,
        kSelectCodec = 2020,
    };

    // `live` is the settings' record, which a compressor chosen with Select changes at once;
    // `changed` is called, synchronously, on every click of one of the nine check boxes.
    CGenBasicPage(CGeneralData& live, std::function<void()> changed, QWidget* parent);

    void Load(const CGeneralData& general);
    // The refusal text (new texts) of a bad address, port or credential; "" when all may be saved.
    std::string Check() const;
    // Takes the controls into `general`; call after Check() gave "".
    void Save(CGeneralData& general) const;

    QLineEdit* AddressField(int i) const { return m_octets[i]; }
    // Runs the compressor chooser; its pick goes into the live record at once and into the name box.
    void OnSelectCodec();
    void OnNeedLogin();
    // Tests stand in for the modal chooser: given the current name, the chosen one or "" for Cancel.
    using CodecPicker = std::function<std::string(const std::string& current)>;
    static void SetCodecPickerForTest(CodecPicker picker);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CGeneralData& m_live;
    SwitchBoxes<CGeneralData> m_switches;
    QLineEdit* m_octets[4] = {};
    QLineEdit* m_port = nullptr;
    QCheckBox* m_login = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QComboBox* m_rate = nullptr;
    QLineEdit* m_codec = nullptr;
    CSkinImageHandButton* m_select = nullptr;
    CJpegPicture m_skin;
};

}  // namespace kelview
