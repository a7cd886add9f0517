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

#include "UiTestApp.h"
#include "resources/tools/SkinTable.h"
#include "ui/toolkit/JpegPicture.h"
#include "ui/toolkit/ResourceRegistry.h"
#include "ui/toolkit/SkinHoverHandButton.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/toolkit/SkinMenu.h"
#include "ui/toolkit/SkinStateHandButton.h"
#include "ui/toolkit/SkinToggleButton.h"

namespace {
const QColor kSheet("#0B0D10");
const QColor kCaption("#9AA5B1");

QString ScreensDir() {
    QString dir = qEnvironmentVariable("KV_SCREENS_DIR");
    if (dir.isEmpty()) dir = QStringLiteral(KV_BIN_DIR "/../screens");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

void Save(const QImage& image, const char* name) {
    const QString path = ScreensDir() + "/" + name;
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    EXPECT_FALSE(QImage(path).isNull());
}

// A view-sized widget painting a window skin at its natural size, as the main window does.
class SkinnedWindow : public QWidget {
public:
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
    void SetUp() override { UiApp(); }
};

// Every button class in each of its states, small ones twice as large.
TEST_F(Screenshots, ButtonStates) {
    struct Row {
        const char* name;
        std::function<CSkinButtonBase*(QWidget*)> make;
    };
    struct State {
        const char* name;
        std::function<void(CSkinButtonBase*)> apply;
    };
    auto hover = [](int n, int p, int h) {
        return [=](QWidget* parent) {
            auto* b = new CSkinHoverHandButton(1, parent);
            b->SetImages(n, p, h);
            return b;
        };
    };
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
    const State states[] = {
        {"normal", [](CSkinButtonBase*) {}},
        {"hover", [](CSkinButtonBase* b) { QTest::mouseMove(b, b->rect().center()); }},
        {"pressed", [](CSkinButtonBase* b) { b->setDown(true); }},
        {"latched / disabled",
         [](CSkinButtonBase* b) {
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
            CSkinButtonBase* b = rows[r].make(&host);
            const QSize natural = CResourceRegistry::Instance().Picture(b->ShownPictureId()).size();
            b->setGeometry(QRect(QPoint(10, 10), natural.isEmpty() ? QSize(76, 24) : natural));
            b->show();
            states[s].apply(b);
            Pump();
            const QImage shot = b->grab().toImage();
            const int zoom = shot.width() > 100 ? 1 : scale;
            p.drawImage(QRect(labelWidth + s * cell, y, shot.width() * zoom, shot.height() * zoom), shot);
            delete b;
            QTest::mouseMove(&host, QPoint(390, 90));
        }
    }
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
    const std::pair<int, const char*> items[] = {
        {32860, " General Setting"},
        {0, nullptr},
        {32873, " Camera Basic Setting"},
        {32870, " Camera Motion Detection Setting"},
        {32871, " Camera Alert Type Setting"},
        {32872, " Camera Alert Fire Setting"},
        {32869, " Camera Event Scheduler Setting"},
        {33180, " Camera Video Setting"},
        {0, nullptr},
        {32875, " Remote Video Monitor Setting"},
        {33184, " Data Backup Setting"},
        {0, nullptr},
        {33188, " Welcome Wizard"},
        {0, nullptr},
        {32874, " Camera Manager"},
        {33176, " File Manager"},
        {33177, " Log Browser"},
        {32922, " Help"},
        {0, nullptr},
        {32923, " Exit"},
    };
    for (const auto& [id, text] : items) id ? menu.AppendItem(id, text) : menu.AppendSeparator();
    menu.SetBandTextMode(0);
    menu.EnableItem(33184, false);
    menu.CheckItem(33188, true);
    menu.Popup(owner.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    for (int i = 0; i < 3; ++i) QTest::keyClick(&menu, Qt::Key_Down);
    Pump();
    Save(menu.grab().toImage(), "menu.png");
}

// The single view's "st" layout: its skin with the buttons where the view puts them, a camera idle.
TEST_F(Screenshots, SingleView) {
    SkinnedWindow window(702);
    window.setFixedSize(650, 470);
    const QPoint view(30, 13);  // the view's place inside the main window
    struct Placed {
        int id;
        bool hover;  // a hover button, else an image button
        std::vector<int> pictures;
        QRect rect;
    };
    const Placed placed[] = {
        {1073, false, {199, 198, 200}, {10, 389, 55, 48}},
        {1077, false, {184, 183, 185}, {145, -5, 74, 26}},
        {1075, false, {187, 186, 188}, {219, -5, 75, 26}},
        {1078, false, {190, 189, 191}, {294, -5, 75, 26}},
        {1074, false, {193, 192, 194}, {369, -5, 77, 26}},
        {1141, false, {225, 224, 238}, {180, 357, 45, 25}},
        {1140, false, {227, 228, 236}, {250, 357, 70, 25}},
        {1142, false, {700, 699, 701, 699}, {340, 357, 75, 25}},
        {1076, false, {196, 197, 195, 195}, {514, 407, 21, 21}},
        {1098, false, {963, 964, 962, 962}, {537, 407, 21, 21}},
        {1097, false, {966, 967, 965, 965}, {562, 407, 21, 21}},
        {1010, true, {202, 201, 203}, {80, 408, 30, 20}},
        {1091, true, {981, 980, 982}, {110, 408, 30, 20}},
        {1092, true, {984, 983, 985}, {140, 408, 30, 20}},
        {1016, true, {205, 204, 223}, {170, 408, 30, 20}},
        {1012, true, {213, 212, 214}, {225, 408, 30, 20}},
        {1093, true, {969, 968, 970}, {255, 408, 30, 20}},
        {1094, true, {972, 971, 973}, {285, 408, 30, 20}},
        {1014, true, {216, 215, 217}, {315, 408, 30, 20}},
        {1013, true, {207, 206, 208}, {370, 408, 30, 20}},
        {1095, true, {975, 974, 976}, {400, 408, 30, 20}},
        {1096, true, {978, 977, 979}, {430, 408, 30, 20}},
        {1015, true, {209, 211, 234}, {460, 408, 30, 20}},
        {1099, true, {986, 987, 987}, {425, 360, 35, 20}},
        {1100, true, {988, 989, 989}, {460, 360, 35, 20}},
        {1102, true, {990, 991, 991}, {495, 360, 35, 20}},
        {1802, false, {708, 709, 709, 877}, {555, 362, 20, 16}},
        {1803, false, {710, 711, 711, 878}, {15, 362, 20, 16}},
        {1804, false, {706, 706, 706, 876}, {50, 362, 20, 20}},
    };
    // The pair members the user cannot take now are locked, as the view does for an idle camera.
    const std::set<int> locked = {1016, 1014, 1015, 1100};
    for (const Placed& b : placed) {
        CSkinButtonBase* button = nullptr;
        if (b.hover) {
            auto* h = new CSkinHoverHandButton(b.id, &window);
            h->SetImages(b.pictures[0], b.pictures[1], b.pictures[2]);
            if (locked.count(b.id)) h->LockPressed();
            button = h;
        } else {
            auto* i = new CSkinImageHandButton(b.id, &window);
            if (b.pictures.size() == 4)
                i->SetImagesWithDisabled(b.pictures[0], b.pictures[1], b.pictures[2], b.pictures[3]);
            else
                i->SetImages(b.pictures[0], b.pictures[1], b.pictures[2]);
            if (b.id == 1140) i->setEnabled(false);
            button = i;
        }
        button->setGeometry(b.rect.translated(view));
    }
    auto* frame = new QWidget(&window);  // the middle frame, where the hub draws the camera
    frame->setGeometry(QRect(55, 44, 485, 310).translated(view));
    frame->setStyleSheet(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #22303E, stop:1 #0F151B);");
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
        QImage picture = e.kind == "jpeg"     ? registry.Picture(e.id)
                         : e.kind == "bitmap" ? registry.Bitmap(e.id)
                         : e.kind == "cursor"
                             ? registry.Cursor(e.id).pixmap().toImage()
                             : registry.Icon(e.id).pixmap(QSize(e.width, e.height)).toImage();
        QSize shown = picture.size();
        if (shown.width() > 300) shown /= 3;
        const int cellWidth = std::max(shown.width(), 34);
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
    Save(sheet.copy(0, 0, width, y + rowHeight + 20), "skins.png");
}
}  // namespace
