// Writes PNG pictures of the toolkit's widgets for a person to look at (not compared with anything):
// into $KV_SCREENS_DIR, else the screens folder beside the build's bin folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTest>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "FakeHub.h"
#include "UiTestApp.h"
#include "engine/layout/LayoutTable.h"
#include "resources/tools/SkinTable.h"
#include "ui/toolkit/JpegPicture.h"
#include "ui/toolkit/ResourceRegistry.h"
#include "ui/toolkit/SkinHoverHandButton.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/toolkit/SkinMenu.h"
#include "ui/toolkit/SkinStateHandButton.h"
#include "ui/toolkit/SkinToggleButton.h"
#include "ui/views/GUITabST.h"
#include "ui/views/ViewMenus.h"
#include "ui/views/ViewPlacement.h"

namespace {
const QColor kSheet("#0B0D10");
const QColor kCaption("#9AA5B1");

// An empty variable counts as unset. The folder and its missing parents are made on each call, so
// Save can write without any preparation.
QString ScreensDir() {
    QString dir = qEnvironmentVariable("KV_SCREENS_DIR");
    if (dir.isEmpty()) dir = QStringLiteral(KV_BIN_DIR "/../screens");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// The suffix of the name picks the file format. The picture is then read back, so a file that was
// written but cannot be decoded fails too. The ASSERT leaves only this function, and a test that
// calls it runs on.
void Save(const QImage& image, const char* name) {
    const QString path = ScreensDir() + "/" + name;
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    EXPECT_FALSE(QImage(path).isNull());
}

// A view-sized widget painting a window skin at its natural size, as the main window does.
class SkinnedWindow : public QWidget {
public:
    // The skin is loaded once here, so a repaint only draws it.
    explicit SkinnedWindow(int skinId) { m_skin.LoadFromResource(skinId); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        m_skin.Render(p, 0, 0, 0, 0, CJpegPicture::kNaturalCentred);
    }

private:
    CJpegPicture m_skin;
};

class Screenshots : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is built, so this runs ahead of each
    // test body.
    void SetUp() override { UiApp(); }
};

// Every button class in each of its states, small ones twice as large.
TEST_F(Screenshots, ButtonStates) {
    // One line of the sheet: its caption and a maker that builds a new button as a child of the
    // given widget.
    struct Row {
        const char* name;
        std::function<CSkinButtonBase*(QWidget*)> make;
    };
    struct State {
        const char* name;
        std::function<void(CSkinButtonBase*)> apply;
    };
    // Returns a maker that holds the ids by value, since it runs long after this call has ended.
    // The order is normal, pressed, hover: "record" shows 202 at rest, 201 pressed and 203 under
    // the mouse.
    auto hover = [](int n, int p, int h) {
        return [=](QWidget* parent) {
            auto* b = new CSkinHoverHandButton(1, parent);
            b->SetImages(n, p, h);
            return b;
        };
    };
    // Like hover, with a fourth picture for the disabled look and a caption. Only the pointer to
    // the caption is kept, so it has to be a string literal or something else that outlives the
    // rows.
    auto image = [](int n, int p, int h, int d, const char* text) {
        return [=](QWidget* parent) {
            auto* b = new CSkinImageHandButton(1, parent);
            b->SetImagesWithDisabled(n, p, h, d);
            b->setText(text);
            return b;
        };
    };
    const Row rows[] = {
        {"record", hover(202, 201, 203)},
        {"stop recording", hover(205, 204, 223)},
        {"alert", hover(213, 212, 214)},
        {"stop alert", hover(216, 215, 217)},
        {"monitoring", hover(207, 206, 208)},
        {"stop monitoring", hover(209, 211, 234)},
        {"record in 10 s", hover(981, 980, 982)},
        {"long frame", hover(986, 987, 987)},
        {"snapshot", image(196, 197, 195, 195, "")},
        {"help", image(184, 183, 185, 183, "")},
        {"exit", image(193, 192, 194, 192, "")},
        {"pane record", image(828, 828, 828, 882, "")},
        {"pane stop", image(829, 829, 829, 882, "")},
        {"next camera", image(708, 709, 709, 877, "")},
        {"dialog button", image(606, 607, 605, 604, "Close")},
        {"layout button", image(1068, 1067, 1068, 1068, "4 Camera [800*600]")},
        {"tab",
         [](QWidget* parent) {
             auto* b = new CSkinStateHandButton(1, parent);
             b->SetImages(227, 228, 236);
             b->setText("");
             return b;
         }},
        {"toggle",
         [](QWidget* parent) {
             auto* b = new CSkinToggleButton(1, parent);
             b->SetImages(828, 829);
             return b;
         }},
    };
    // One column each. The order here is also the order of the captions and cells, and the loops
    // below count to 4, so a fifth state needs a wider sheet and new bounds.
    const State states[] = {
        {"normal", [](CSkinButtonBase*) {}},
        {"hover", [](CSkinButtonBase* b) { QTest::mouseMove(b, b->rect().center()); }},
        {"pressed", [](CSkinButtonBase* b) { b->setDown(true); }},
        {"latched / disabled",
         [](CSkinButtonBase* b) {
             // The casts let one entry serve all the button classes: a cast to a class the button
             // does not have gives null and is skipped. A hand button matches through the class it
             // derives from.
             if (auto* h = qobject_cast<CSkinHoverButton*>(b)) h->LockPressed();
             if (auto* i = qobject_cast<CSkinImageButton*>(b)) {
                 i->ShowDisabled();
                 i->setEnabled(false);
             }
             if (auto* s = qobject_cast<CSkinStateButton*>(b)) s->SetSelected();
             if (auto* t = qobject_cast<CSkinToggleButton*>(b)) t->SetState(1);
         }},
    };
    const int labelWidth = 130, cell = 250, rowHeight = 80, scale = 2;
    // With 18 rows this makes 130 + 4 * 250 = 1130 by 40 + 18 * 80 = 1480 pixels; the top 40 hold
    // the column captions.
    QImage sheet(labelWidth + cell * 4, 40 + rowHeight * int(std::size(rows)), QImage::Format_RGB32);
    sheet.fill(kSheet);
    QPainter p(&sheet);
    p.setPen(kCaption);
    for (int s = 0; s < 4; ++s) p.drawText(labelWidth + s * cell, 24, states[s].name);
    QWidget host;
    host.resize(400, 100);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    for (int r = 0; r < int(std::size(rows)); ++r) {
        const int y = 40 + r * rowHeight;
        p.setPen(kCaption);
        p.drawText(8, y + 30, rows[r].name);
        for (int s = 0; s < 4; ++s) {
            // A new button for each cell, so that a latch or a disabled look from one state cannot
            // reach the next.
            CSkinButtonBase* b = rows[r].make(&host);
            // Measured before the state is applied, so the size is that of the picture at rest. A
            // missing picture has an empty size, and the button then gets 76 x 24.
            const QSize natural = CResourceRegistry::Instance().Picture(b->ShownPictureId()).size();
            b->setGeometry(QRect(QPoint(10, 10), natural.isEmpty() ? QSize(76, 24) : natural));
            b->show();
            states[s].apply(b);
            Pump();
            const QImage shot = b->grab().toImage();
            // A picture up to 100 wide doubles to at most 200 and still fits its 250 wide cell; a
            // wider one is drawn as it is.
            const int zoom = shot.width() > 100 ? 1 : scale;
            p.drawImage(QRect(labelWidth + s * cell, y, shot.width() * zoom, shot.height() * zoom), shot);
            delete b;
            // Moves the mouse to the far corner of the host, or the next button, placed at the
            // same spot, would start out under it.
            QTest::mouseMove(&host, QPoint(390, 90));
        }
    }
    // The painter has to let go of the image before the image is saved.
    p.end();
    Save(sheet, "buttons.png");
}

// The system menu as the views show it, its third item selected and one grayed.
TEST_F(Screenshots, Menu) {
    QWidget owner;
    owner.resize(100, 100);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    CSkinMenu menu(&owner);
    FillSystemMenu(menu);
    menu.SetBandTextMode(0);
    // The item ids exist only once FillSystemMenu has filled the menu, so the changes to single
    // items come after it.
    menu.EnableItem(33184, false);
    menu.CheckItem(33188, true);
    menu.Popup(owner.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // With nothing selected at first, three presses of Down end on the third item.
    for (int i = 0; i < 3; ++i) QTest::keyClick(&menu, Qt::Key_Down);
    Pump();
    Save(menu.grab().toImage(), "menu.png");
}

// The single view's "st" layout with an idle camera, as the program builds it.
TEST_F(Screenshots, SingleView) {
    SkinnedWindow window(702);
    // The size is set before the view is placed, because the placement below reads window.size().
    window.setFixedSize(650, 470);
    FakeHub hub;
    hub.Cameras(1);
    const LayoutRow& layout = LayoutForKey("st");
    // The window is the view's parent and deletes it. The view has to exist before its rectangle
    // is worked out, since HoldingControls takes the view itself besides the layout's rectangle.
    auto* view = new CGUITabST(hub.Link(), layout, &window);
    view->setGeometry(
        HoldingControls(QRect(layout.viewX, layout.viewY, layout.viewW, layout.viewH), view, window.size()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Pump();
    Save(window.grab().toImage(), "single-view.png");
}

// Every picture of the skin table with its id; window skins at a third of their size.
TEST_F(Screenshots, SkinSheet) {
    std::ifstream in(KV_SOURCE_DIR "/resources/skins/skins.txt");
    std::vector<SkinEntry> table;
    std::string error;
    ASSERT_TRUE(ReadSkinTable(in, table, error)) << error;
    auto& registry = CResourceRegistry::Instance();
    const int width = 1400, pad = 10;
    QImage sheet(width, 4000, QImage::Format_RGB32);
    sheet.fill(kSheet);
    QPainter p(&sheet);
    QFont small = p.font();
    small.setPixelSize(10);
    p.setFont(small);
    int x = pad, y = pad, rowHeight = 0;
    for (const SkinEntry& e : table) {
        // Each kind has its own lookup in the registry, and a kind that is none of the three named
        // counts as an icon. An icon has no single size of its own, so the table's width and
        // height choose one.
        QImage picture = e.kind == "jpeg"     ? registry.Picture(e.id)
                         : e.kind == "bitmap" ? registry.Bitmap(e.id)
                         : e.kind == "cursor"
                             ? registry.Cursor(e.id).pixmap().toImage()
                             : registry.Icon(e.id).pixmap(QSize(e.width, e.height)).toImage();
        QSize shown = picture.size();
        // Only the drawn size shrinks and drawImage scales to it: 650 x 470 becomes 217 x 157, as
        // QSize rounds to the nearest pixel.
        if (shown.width() > 300) shown /= 3;
        // A narrow picture still gets 34 pixels, so that its id does not run into the next one.
        const int cellWidth = std::max(shown.width(), 34);
        // Starts a new row when the cell would pass 1390: at x = 1300 a cell of 100 wraps. The
        // step down is the tallest picture of the row plus 16, which leaves room for the ids,
        // written 11 below each picture.
        if (x + cellWidth > width - pad) {
            x = pad;
            y += rowHeight + 16;
            rowHeight = 0;
        }
        p.drawImage(QRect(QPoint(x, y), shown), picture);
        p.setPen(kCaption);
        p.drawText(x, y + shown.height() + 11, QString::number(e.id));
        x += cellWidth + pad;
        rowHeight = std::max(rowHeight, shown.height());
    }
    p.end();
    // Cuts off the unused part of the 4000 high sheet, keeping 20 pixels under the last row for
    // its ids.
    Save(sheet.copy(0, 0, width, y + rowHeight + 20), "skins.png");
}
}  // namespace
