/*
 * Exercises an edit control that carries a small button and a one-pixel separator at its right
 * edge. The fixture shows the control in an active window behind a plain edit, so focus, tab
 * order, clicks and cursors can be driven with synthetic events. Drawing is checked by rendering
 * the widget and reading pixels back against the stored glyph and the button's palette. Tests
 * reach the two children by object name, which makes those names part of what the control must
 * keep. Creation and destruction are tested on separate edits outside the fixture's window.
 */
#include "controls/ELIEDIT.h"
#include "platform/graphics/Colors.h"
#include "resources/Resources.h"

#include "QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A shown window holding a plain edit (the tab stop before the ellipsis edit) and the edit.
class EllipsisEditTest : public testing::Test {
protected:
    // A widget reports focus only while its window is active, so the focus tests depend on this
    // wait. It uses EXPECT because GoogleTest's fatal assertions return from the function and
    // cannot be used in a constructor.
    EllipsisEditTest() {
        auto* layout = new QVBoxLayout(&Window);
        layout->addWidget(Before);
        layout->addWidget(Edit);
        Window.show();
        Window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
    }

    // Gives null if no child has this name, and most callers use the result unchecked.
    QAbstractButton* Button() const {
        return Edit->findChild<QAbstractButton*>(QStringLiteral("EllipsisButton"));
    }
    QWidget* Shape() const { return Edit->findChild<QWidget*>(QStringLiteral("SeparatorShape")); }
    // Client x counted from the left of the area inside the frame.
    QPoint AtClientX(int x) const {
        const QRect client = Edit->ClientRect();
        return {client.left() + x, client.center().y()};
    }
    // The event goes straight to the edit, without hit testing, so the edit receives it even at
    // columns covered by the button or separator. The real pointer does not move.
    void MoveMouseTo(int clientX) const {
        const QPoint at = AtClientX(clientX);
        QMouseEvent move(QEvent::MouseMove, at, Edit->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Edit, &move);
    }

    // Has to be declared before the two edits, whose initialisers take its address. As their Qt
    // parent it also deletes them.
    QWidget Window;
    QLineEdit* Before = new QLineEdit(&Window);
    TEllipsisEdit* Edit = new TEllipsisEdit(nullptr, &Window);
};

TEST(EllipsisGlyph, PixelsAreTheStoredTable) {
    // One string per glyph row, top to bottom, one letter per pixel. K has no case of its own
    // below and falls to the black default.
    const char* rows[] = {"LGLSLGLSLGLSGKK", "GKGSGKGSGKGSGKK", "LGLSLGLSLGLSGKK",
                          "SSSSSSSSSSSSGKK", "SSSSSSSSSSSSGKK"};
    const auto colour = [](char code) -> QRgb {
        switch (code) {
        case 'S':
            return qRgb(0xC0, 0xC0, 0xC0);
        case 'L':
            return qRgb(0xA0, 0xA0, 0xA4);
        case 'G':
            return qRgb(0x80, 0x80, 0x80);
        default:
            return qRgb(0, 0, 0);
        }
    };
    const QImage glyph = BitmapResource(QStringLiteral("ELIPSIS"));
    ASSERT_EQ(glyph.size(), QSize(15, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 15; ++x)
            EXPECT_EQ(glyph.pixel(x, y), colour(rows[y][x])) << "x " << x << ", y " << y;
}

TEST(EllipsisGlyph, UnknownNameGivesNoImage) {
    EXPECT_TRUE(BitmapResource(QStringLiteral("NO_SUCH_BITMAP")).isNull());
}

// Read off the drawn edit: every glyph pixel in its own colour, unscaled (on a screen with more
// pixels than points, a solid block of them), the silver ones showing the button's face, the
// glyph's last column on the button's and the text area's right edge.
TEST_F(EllipsisEditTest, TheDrawnButtonShowsTheGlyphWholeAtItsRightEdge) {
    const QImage drawn = Edit->grab().toImage();
    // The grabbed image is measured in screen pixels while geometry is in points, so positions are
    // multiplied by this ratio before reading.
    const int ratio = qRound(drawn.devicePixelRatio());
    const QImage stored = BitmapResource(QStringLiteral("ELIPSIS"));
    const QRect button = Button()->geometry();
    ASSERT_EQ(button.right(), Edit->ClientRect().right());
    const QRgb face = Button()->palette().color(QPalette::Button).rgb();
    // QRect::right() is the last column inside the rectangle, hence the + 1: a 15-wide glyph on a
    // 15-wide button starts at the button's own left column. Vertically the halving rounds down,
    // so a 16-high button has 5 rows above the glyph and 6 below.
    const QPoint glyph(button.right() + 1 - stored.width(),
                       button.top() + (button.height() - stored.height()) / 2);
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x) {
            const QRgb colour = stored.pixel(x, y);
            const QRgb want = colour == qRgb(0xC0, 0xC0, 0xC0) ? face : colour;
            for (int dy = 0; dy < ratio; ++dy)
                for (int dx = 0; dx < ratio; ++dx) {
                    const QPoint at = (glyph + QPoint(x, y)) * ratio + QPoint(dx, dy);
                    // The mask drops the alpha byte, which may differ between the two image
                    // formats.
                    ASSERT_EQ(drawn.pixel(at) & RGB_MASK, want & RGB_MASK)
                        << "glyph x " << x << ", y " << y;
                }
        }
    // Above and below the glyph the button shows its face.
    EXPECT_EQ(drawn.pixel(QPoint(button.right(), button.top()) * ratio) & RGB_MASK,
              face & RGB_MASK);
}

TEST(EllipsisEditCreate, StartsEmptyAt150By20WithNoHandler) {
    TEllipsisEdit edit(nullptr);
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(edit.size(), QSize(150, 20));
    EXPECT_TRUE(edit.AutoSelect());
    EXPECT_FALSE(edit.OnEllipsisClick);
    auto* button = edit.findChild<QAbstractButton*>(QStringLiteral("EllipsisButton"));
    ASSERT_NE(button, nullptr);
    // Clicking the button must not take the keyboard focus away from the text.
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    button->click(); // nothing is bound, so nothing happens
}

TEST(EllipsisEditCreate, OwnerFreesTheEdit) {
    auto* owner = new platform::Component(nullptr);
    auto* edit = new TEllipsisEdit(owner);
    ASSERT_EQ(owner->Components(), std::vector<platform::Component*>{edit});
    delete owner; // the edit and its children go with it; the sanitizer build checks the frees
}

// Child widgets are watched through their destroyed signal, so the order of the names is the order
// of deletion. The search covers every descendant widget, which means an additional child would
// fail the test as well. Each name is copied beforehand because the child is already being torn
// down when the signal arrives.
TEST(EllipsisEditCreate, DestructionFreesButtonThenSeparator) {
    auto* edit = new TEllipsisEdit(nullptr);
    std::vector<QString> freed;
    for (QWidget* child : edit->findChildren<QWidget*>())
        QObject::connect(child, &QObject::destroyed,
                         [&freed, name = child->objectName()] { freed.push_back(name); });
    delete edit;
    EXPECT_EQ(freed, (std::vector<QString>{QStringLiteral("EllipsisButton"),
                                           QStringLiteral("SeparatorShape")}));
}

TEST_F(EllipsisEditTest, ClickFiresEventWithEditAsSender) {
    std::vector<platform::Component*> senders;
    Edit->OnEllipsisClick = [&](platform::Component* sender) { senders.push_back(sender); };
    QTest::mouseClick(Button(), Qt::LeftButton);
    EXPECT_EQ(senders, std::vector<platform::Component*>{Edit});
}

TEST_F(EllipsisEditTest, ButtonFollowsEnabledState) {
    Edit->setEnabled(false);
    EXPECT_FALSE(Button()->isEnabled());
    Edit->setEnabled(true);
    EXPECT_TRUE(Button()->isEnabled());
}

// A dialog's result starts as Rejected, so Accepted can only come from the default button. That
// requires the edit to leave the Return key unhandled for the dialog to see. The fixture's window
// is a plain widget without default buttons, hence the separate dialog.
TEST_F(EllipsisEditTest, EnterAddsNothingAndIsLeftToTheDialog) {
    QDialog dialog;
    auto* edit = new TEllipsisEdit(nullptr, &dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    edit->setFocus();
    edit->setText(QStringLiteral("C:\\tool.exe"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("C:\\tool.exe"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(EllipsisEditTest, TabEntrySelectsAllClickDoesNot) {
    Edit->setText(QStringLiteral("C:\\tool.exe"));
    Before->setFocus();
    QTest::keyClick(Before, Qt::Key_Tab);
    ASSERT_TRUE(Edit->hasFocus());
    EXPECT_EQ(Edit->selectedText(), QStringLiteral("C:\\tool.exe"));

    // Focus goes back to the plain edit first, so that the click is a fresh entry rather than a
    // click in an edit that already has focus.
    Before->setFocus();
    QTest::mouseClick(Edit, Qt::LeftButton, {}, AtClientX(5));
    ASSERT_TRUE(Edit->hasFocus());
    EXPECT_FALSE(Edit->hasSelectedText());
}

TEST_F(EllipsisEditTest, TabEntryWithoutAutoSelectSelectsNothing) {
    Edit->SetAutoSelect(false);
    Edit->setText(QStringLiteral("C:\\tool.exe"));
    Before->setFocus();
    QTest::keyClick(Before, Qt::Key_Tab);
    ASSERT_TRUE(Edit->hasFocus());
    EXPECT_FALSE(Edit->hasSelectedText());
}

TEST_F(EllipsisEditTest, HintIsTheButtonsTooltip) {
    Edit->SetEllipsisHint(QStringLiteral("参照"));
    EXPECT_EQ(Edit->EllipsisHint(), QStringLiteral("参照"));
    EXPECT_EQ(Button()->toolTip(), QStringLiteral("参照"));
}

struct CursorCase {
    int FromRight; // client x = client width - FromRight
    Qt::CursorShape Shape;
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class EllipsisEditCursor : public EllipsisEditTest,
                           public testing::WithParamInterface<CursorCase> {};

TEST_P(EllipsisEditCursor, TextCursorOnlyLeftOfButtonArea) {
    MoveMouseTo(Edit->ClientRect().width() - GetParam().FromRight);
    EXPECT_EQ(Edit->cursor().shape(), GetParam().Shape);
}

// The button takes the last 15 columns and the separator the one before, which is 16 from the
// right. The arrow begins one column further left, at 17, and 18 is the nearest column that keeps
// the text cursor.
INSTANTIATE_TEST_SUITE_P(Columns, EllipsisEditCursor,
                         testing::Values(CursorCase{150, Qt::IBeamCursor},
                                         CursorCase{18, Qt::IBeamCursor},
                                         CursorCase{17, Qt::ArrowCursor},
                                         CursorCase{16, Qt::ArrowCursor}));

TEST_F(EllipsisEditTest, DesignStateKeepsTheTextCursor) {
    Edit->SetDesigning(true);
    // Column 16 from the right shows the arrow in normal use, so the text cursor here is due to
    // the design state.
    MoveMouseTo(Edit->ClientRect().width() - 16);
    EXPECT_EQ(Edit->cursor().shape(), Qt::IBeamCursor);
}

// No mouse move is sent first, so the arrow must not depend on the edit's move handling having
// run.
TEST_F(EllipsisEditTest, ButtonAndSeparatorShowTheControlsCursor) {
    EXPECT_EQ(Button()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Shape()->cursor().shape(), Qt::ArrowCursor);
}

class EllipsisEditSize : public EllipsisEditTest, public testing::WithParamInterface<QSize> {};

// Renders the edit alone (no children) and tells which client columns hold dark text pixels.
std::vector<bool> InkedColumns(TEllipsisEdit& edit) {
    // Leaving DrawChildren out of the flags matters: the button would otherwise paint over text
    // running beneath it, and its dark glyph would count as ink. Index 0 of the result is the
    // first column inside the frame.
    QImage image(edit.size(), QImage::Format_RGB32);
    edit.render(&image, {}, {}, QWidget::DrawWindowBackground);
    const QRect client = edit.ClientRect();
    std::vector<bool> inked(static_cast<size_t>(client.width()), false);
    for (int x = 0; x < client.width(); ++x)
        for (int y = client.top(); y <= client.bottom(); ++y)
            if (qGray(image.pixel(client.left() + x, y)) < 128)
                inked[static_cast<size_t>(x)] = true;
    return inked;
}

TEST_P(EllipsisEditSize, ButtonStaysAtRightAndTextShortOfIt) {
    // Equal minimum and maximum sizes leave the layout no choice, so the edit gets exactly the
    // tested size once the window is adjusted.
    Edit->setMinimumSize(GetParam());
    Edit->setMaximumSize(GetParam());
    Window.adjustSize();
    ASSERT_EQ(Edit->size(), GetParam());
    Edit->setText(QString(80, QLatin1Char('W'))); // scrolls to its end
    Edit->clearFocus();                           // no caret in the picture

    const QRect client = Edit->ClientRect();
    // With a client area starting at 2 and 146 wide, the button would start at 133 and the
    // separator at 132.
    const int buttonLeft = client.left() + client.width() - 15;
    EXPECT_EQ(Button()->geometry(), QRect(buttonLeft, client.top(), 15, client.height()));
    EXPECT_EQ(Shape()->geometry(), QRect(buttonLeft - 1, client.top(), 1, client.height()));

    const std::vector<bool> inked = InkedColumns(*Edit);
    const auto firstUnderButton = inked.end() - 15;
    // Some ink must appear left of the button; otherwise an edit that drew no text would pass the
    // next check.
    EXPECT_TRUE(std::find(inked.begin(), firstUnderButton, true) != firstUnderButton);
    EXPECT_TRUE(std::find(firstUnderButton, inked.end(), true) == inked.end());
}

INSTANTIATE_TEST_SUITE_P(Sizes, EllipsisEditSize,
                         testing::Values(QSize(150, 20), QSize(193, 20), QSize(90, 30)),
                         [](const testing::TestParamInfo<QSize>& size) {
                             // Yields names such as 150x20, which are valid in a GoogleTest test
                             // name.
                             return std::to_string(size.param.width()) + "x" +
                                    std::to_string(size.param.height());
                         });

TEST_F(EllipsisEditTest, SeparatorIsButtonFace) {
    QImage image(Edit->size(), QImage::Format_RGB32);
    // The default render flags include children, so the separator is in this picture.
    Edit->render(&image);
    const QRect shape = Shape()->geometry();
    EXPECT_EQ(QColor(image.pixel(shape.left(), shape.center().y())),
              platform::ToQColor(platform::clBtnFace));
}

} // namespace
