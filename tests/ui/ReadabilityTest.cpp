// The readability checks themselves, on small windows that show each fault they must catch.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>

#include "UiTestApp.h"
#include "ui/Readability.h"

namespace {

// A window painted like a dark skin, as the dialogs paint theirs.
class DarkWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x25, 0x2A, 0x31)); }
};

QLabel* Label(QWidget* parent, const char* text, QRect at, const char* colour) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(at);
    label->setStyleSheet(QString("color: %1").arg(colour));
    return label;
}

TEST(Readability, ATextIsJudgedOnThePixelsDrawnUnderIt) {
    UiApp();
    DarkWindow window;
    window.resize(300, 120);
    Label(&window, "Current Selected Codec:", {10, 10, 200, 20}, "#202020");  // dark on dark
    Label(&window, "Readable", {10, 40, 200, 20}, "#F0F0F0");
    auto* off = Label(&window, "Disabled", {10, 70, 200, 20}, "#303030");
    off->setEnabled(false);  // greyed out on purpose
    const auto bad = UnreadableTexts(&window);
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_TRUE(bad[0].starts_with("\"Current Selected Codec:\"")) << bad[0];
}

TEST(Readability, ATextCoveredByANeighbourOrAGroupsFrameIsFound) {
    UiApp();
    DarkWindow window;
    window.resize(400, 200);
    auto* way3 = new QRadioButton("Way3: Request once per second", &window);
    way3->setGeometry(20, 40, 280, 19);
    // A heading on a plate laid over the radio's lower half.
    QLabel* heading = Label(&window, "Automatically start", {20, 52, 300, 16}, "#000000");
    heading->setAutoFillBackground(true);
    auto* way6 = new QRadioButton("Way6: Request once two seconds", &window);
    way6->setGeometry(20, 100, 280, 19);
    (new QGroupBox("Basic", &window))->setGeometry(10, 10, 360, 100);  // its bottom line crosses Way6
    auto* clear = new QRadioButton("Way1: clear of everything", &window);
    clear->setGeometry(20, 150, 280, 19);
    const auto cut = OverlappedTexts(&window);
    const auto has = [&](const std::string& start) {
        return std::any_of(cut.begin(), cut.end(),
                           [&](const std::string& c) { return c.starts_with(start); });
    };
    EXPECT_TRUE(has("\"Way3: Request once per second\" covered by \"Automatically start\""));
    EXPECT_TRUE(has("\"Way6: Request once two seconds\" cut by the frame of group \"Basic\""));
    EXPECT_FALSE(has("\"Way1: clear of everything\"")) << cut.size();
}

}  // namespace
