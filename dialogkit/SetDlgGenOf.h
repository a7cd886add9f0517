#pragma once
#include <QString>
#include <QWidget>

#include "dialogkit/SetDlgGenBase.h"

// The general settings dialog over one program's settings store, general record and basic page:
// the record edited in place and the copy of it that Cancel and the close box put back. Each
// program's CSetDlgGen is this over its own store, record and page, and says what Apply, OK and
// Default check and write. UI thread.
template <class Store, class Record, class BasicPageT>
class CSetDlgGenOf : public CSetDlgGenBase {
public:
    BasicPageT* BasicPage() const { return m_basic; }

    // Cancel and the close box.
    void reject() override {
        m_edited = m_kept;
        QDialog::reject();
    }

protected:
    // `edited` is the general record inside `store`; both outlive the dialog.
    CSetDlgGenOf(Store& store, Record& edited, int skinId, const TabPictures& tabPictures,
                 const QString& title, QWidget* parent)
        : CSetDlgGenBase(skinId, tabPictures, title, parent),
          m_store(store),
          m_edited(edited),
          m_kept(edited) {}

    // As CSetDlgGenBase::MakePages, keeping the basic page by its own type.
    void MakePages(BasicPageT* basic) {
        m_basic = basic;
        CSetDlgGenBase::MakePages(basic);
    }

    Store& m_store;
    Record& m_edited;
    Record m_kept;  // as at opening or at the last written Apply
    BasicPageT* m_basic = nullptr;
};
