#pragma once
#include <QDialog>
#include <string>

class QLineEdit;

// "Add IP Address" (template 1079): four number fields of 0 to 255 that make one dotted address;
// a blank field counts as 0, any other value outside 0..255 is refused. UI thread.
class CAddIPAddDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1079;
    static constexpr int kAddress = 2267;

    explicit CAddIPAddDlg(QWidget* parent = nullptr);

    QLineEdit* Field(int i) const { return m_fields[i]; }
    // The address read on OK.
    const std::string& Address() const { return m_address; }
    void accept() override;

private:
    QLineEdit* m_fields[4] = {};
    std::string m_address;
};
