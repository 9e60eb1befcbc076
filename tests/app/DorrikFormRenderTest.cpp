#include "DorrikFormFixture.h"
#include "resources/Resources.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// One word of a caption (the text between blanks) and where its ink must be, in the
// coordinates of the window or page drawn.
struct CaptionWord {
    QString Text;
    QRectF Ink;
};

// Whether the control shows "&" as the underline of the next character, as buttons do.
bool ShowsAccessKeys(const QWidget& control) {
    return qobject_cast<const QAbstractButton*>(&control) != nullptr;
}

// The caption the control draws; a check box may widen a gap in it for a control standing
// over it.
QString DrawnCaption(const QWidget& control) {
    if (const auto* box = dynamic_cast<const platform::TCheckBox*>(&control))
        return box->ShownCaption();
    return control.property("text").toString();
}

// The caption as drawn: access-key marks removed where the control shows them underlined.
QString ShownCaption(const QWidget& control) {
    QString text = DrawnCaption(control);
    if (ShowsAccessKeys(control))
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
            .remove(u'&')
            .replace(u'\x01', u'&');
    return text;
}

// Where the control's style draws its caption: the rectangle and the alignment in it.
std::pair<QRect, Qt::Alignment> CaptionBox(const QWidget& control) {
    if (const auto* label = qobject_cast<const QLabel*>(&control))
        return {label->contentsRect(), label->alignment()};
    QStyleOptionButton option;
    option.initFrom(&control);
    option.text = DrawnCaption(control);
    if (qobject_cast<const QCheckBox*>(&control))
        return {control.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &control),
                Qt::AlignLeft | Qt::AlignVCenter};
    return {control.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &control),
            Qt::AlignCenter};
}

// The bounding box, in logical pixels, of the pixels that differ between two pictures of the
// same thing, looked for inside area only.
QRectF ChangedWithin(const QImage& a, const QImage& b, const QRectF& area) {
    const qreal ratio = a.devicePixelRatio();
    const QRect pixels = QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect() &
                         QRect(QPoint(0, 0), a.size());
    QRect changed;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    if (changed.isNull())
        return {};
    return {QPointF(changed.topLeft()) / ratio, QSizeF(changed.size()) / ratio};
}

// The words of the control's caption with the ink each has when nothing cuts or covers it, in
// the coordinates of drawn (the control or one of its ancestors): the caption drawn in the
// control's font, in the place its style draws it, alone on a picture with room all round.
std::vector<CaptionWord> CaptionWords(const QWidget& control, const QWidget& drawn, qreal ratio) {
    constexpr int Room = 40;
    const QString caption = DrawnCaption(control);
    const QString text = ShownCaption(control);
    const auto [box, alignment] = CaptionBox(control);
    const QRect roomyBox = box.translated(Room, Room);
    QImage blank((control.size() + QSize(2 * Room, 2 * Room)) * ratio, QImage::Format_RGB32);
    blank.setDevicePixelRatio(ratio);
    // Fonts given in points take the size they have on the control's screen.
    blank.setDotsPerMeterX(qRound(control.logicalDpiX() / 0.0254));
    blank.setDotsPerMeterY(qRound(control.logicalDpiY() / 0.0254));
    blank.fill(Qt::white);
    QImage alone = blank;
    {
        QPainter painter(&alone);
        painter.setFont(control.font());
        painter.setPen(Qt::black);
        painter.drawText(roomyBox,
                         static_cast<int>(alignment) | Qt::TextDontClip |
                             (ShowsAccessKeys(control) ? Qt::TextShowMnemonic : 0),
                         caption);
    }

    // Each word is found between the advances of the text before it and of the text up to its
    // end; blanks keep the words more than a pixel apart.
    const QFontMetricsF metrics(control.font());
    qreal left = roomyBox.left();
    if (alignment & Qt::AlignHCenter)
        left += (roomyBox.width() - metrics.horizontalAdvance(text)) / 2;
    const QPointF toDrawn = QPointF(control.mapTo(&drawn, QPoint(0, 0))) - QPointF(Room, Room);
    std::vector<CaptionWord> words;
    qsizetype start = 0;
    while (start < text.size()) {
        if (text.at(start) == u' ') {
            ++start;
            continue;
        }
        qsizetype end = text.indexOf(u' ', start);
        if (end < 0)
            end = text.size();
        const qreal from = left + metrics.horizontalAdvance(text.left(start)) - 1;
        const qreal to = left + metrics.horizontalAdvance(text.left(end)) + 1;
        const QRectF ink = ChangedWithin(alone, blank, QRectF(from, 0, to - from, alone.height()));
        words.push_back({text.mid(start, end - start), ink.translated(toDrawn)});
        start = end;
    }
    return words;
}

QString Describe(const QWidget& control, const QString& word) {
    return control.objectName() + QStringLiteral(" \"") + word + u'"';
}

// Every control with a caption (labels, check boxes, buttons) on drawn, which is shown: each
// word of each caption must be drawn whole, reaching its full ink on every side, and no control
// standing over it may cover it.
void ExpectEveryCaptionWhole(QWidget& drawn) {
    // The caption drawn in the window and drawn alone may differ at the faintest edge pixels.
    constexpr qreal Slack = 1;
    std::vector<QWidget*> controls;
    for (QWidget* child : drawn.findChildren<QWidget*>()) {
        const bool captioned = qobject_cast<QLabel*>(child) || qobject_cast<QCheckBox*>(child) ||
                               qobject_cast<QPushButton*>(child);
        if (captioned && child->isVisible() && !ShownCaption(*child).isEmpty())
            controls.push_back(child);
    }
    ASSERT_FALSE(controls.empty()) << drawn.objectName().toStdString();
    for (QWidget* control : controls) {
        // The caption's ink is what changes when the caption goes.
        const QImage with = drawn.grab().toImage();
        const QString caption = control->property("text").toString();
        control->setProperty("text", QString());
        const QImage without = drawn.grab().toImage();
        control->setProperty("text", caption);

        for (const CaptionWord& word : CaptionWords(*control, drawn, with.devicePixelRatio())) {
            const std::string name = Describe(*control, word.Text).toStdString();
            if (word.Ink.isNull()) {
                ADD_FAILURE() << name << " has no ink of its own";
                continue;
            }
            const QRectF shown =
                ChangedWithin(with, without, word.Ink.adjusted(-Slack, -Slack, Slack, Slack));
            if (shown.isNull()) {
                ADD_FAILURE() << name << " is not drawn at all";
                continue;
            }
            EXPECT_LE(shown.left(), word.Ink.left() + Slack) << name << " cut on the left";
            EXPECT_GE(shown.right(), word.Ink.right() - Slack) << name << " cut on the right";
            EXPECT_LE(shown.top(), word.Ink.top() + Slack) << name << " cut at the top";
            EXPECT_GE(shown.bottom(), word.Ink.bottom() - Slack) << name << " cut at the bottom";

            // Controls made after this one stand over it.
            const QWidget* parent = control->parentWidget();
            const QObjectList& siblings = parent->children();
            for (qsizetype i = siblings.indexOf(control) + 1; i < siblings.size(); ++i) {
                const auto* over = qobject_cast<const QWidget*>(siblings.at(i));
                if (!over || !over->isVisible())
                    continue;
                const QRectF overRect(over->mapTo(&drawn, QPoint(0, 0)), over->size());
                EXPECT_FALSE(overRect.intersects(word.Ink))
                    << name << " lies under " << over->objectName().toStdString();
            }
        }
    }
}

class DorrikFormRender : public DorrikFormFixture {
protected:
    TDorrikForm& ShownForm() {
        TDorrikForm& form = MakeForm();
        form.show();
        return form;
    }
    static bool FontsInstalled() {
        return QFontInfo(QFont(QStringLiteral("IPAPGothic"))).exactMatch() &&
               QFontInfo(QFont(QStringLiteral("IPAGothic"))).exactMatch();
    }
};

TEST_F(DorrikFormRender, EveryCaptionOnEveryPageIsDrawnWholeAndUncovered) {
    if (!FontsInstalled())
        GTEST_SKIP() << "the IPA fonts are not installed";
    TDorrikForm& form = ShownForm();
    for (QWidget* page : {form.ViewSheet, form.RingSheet, form.ExecuteSheet, form.AboutSheet}) {
        SCOPED_TRACE(page->objectName().toStdString());
        form.ConfigMenu->setCurrentWidget(page);
        ExpectEveryCaptionWhole(*page);
    }
    // The minimize button stands on the window itself.
    SCOPED_TRACE("the window");
    ExpectEveryCaptionWhole(form);
}

// The failures the check reports on drawn, kept from the test's own result.
std::vector<std::string> CaptionFailures(QWidget& drawn) {
    testing::TestPartResultArray results;
    {
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        ExpectEveryCaptionWhole(drawn);
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i)
        messages.emplace_back(results.GetTestPartResult(i).message());
    return messages;
}

// The window as it was drawn before captions were sized and placed for the real font: the
// version label as wide as the layout stores it, the timer's caption with its blanks as they
// are.
TEST_F(DorrikFormRender, TheCheckFindsACutAndACoveredCaption) {
    if (!FontsInstalled())
        GTEST_SKIP() << "the IPA fonts are not installed";
    TDorrikForm& form = ShownForm();
    form.ConfigMenu->setCurrentWidget(form.AboutSheet);
    form.AboutVersion->resize(46, 12);
    EXPECT_THAT(CaptionFailures(*form.AboutSheet),
                ElementsAre(HasSubstr("AboutVersion \"1.00b\" cut on the right")));

    form.ConfigMenu->setCurrentWidget(form.RingSheet);
    QWidget nothing; // a gap for a control at the far left: the blanks as they are
    nothing.setGeometry(0, 0, 1, 1);
    form.TimerChk->ClearGapFor(nothing);
    EXPECT_THAT(CaptionFailures(*form.RingSheet),
                Contains(HasSubstr("TimerChk \"分\" lies under TimerEdit")));
}

// Each black pixel of the play glyph becomes a solid block of black screen pixels, with no grey
// blend around the triangle.
TEST_F(DorrikFormRender, ThePlayGlyphIsDrawnUnblended) {
    TDorrikForm& form = ShownForm();
    form.PlayBtn1->setEnabled(true);
    const QImage drawn = form.PlayBtn1->grab().toImage();
    const int ratio = qRound(drawn.devicePixelRatio());
    const QImage glyph = BitmapResource(QStringLiteral("PLAY"));
    const auto blacks = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & RGB_MASK) == 0;
        return count;
    };
    ASSERT_GT(blacks(glyph), 0);
    EXPECT_EQ(blacks(drawn), blacks(glyph) * ratio * ratio);
}

// The "分" shown right of the minutes field belongs to the timer's check box: a click on it
// checks the box, as a click on the caption does.
TEST_F(DorrikFormRender, AClickOnTheMinutesSignChecksTheTimer) {
    TDorrikForm& form = ShownForm();
    form.ConfigMenu->setCurrentWidget(form.RingSheet);
    const QPoint onMinutes(form.TimerEdit->geometry().right() + 8 - form.TimerChk->x(),
                           form.TimerChk->height() / 2);
    QTest::mouseClick(form.TimerChk, Qt::LeftButton, {}, onMinutes);
    EXPECT_TRUE(form.TimerChk->Checked());
}

TEST_F(DorrikFormRender, FontsAreTwelvePixelsHighOnEveryScreen) {
    TDorrikForm& form = MakeForm();
    for (QWidget* control :
         {static_cast<QWidget*>(&form), static_cast<QWidget*>(form.AlermEdit),
          static_cast<QWidget*>(form.ExecEdit), static_cast<QWidget*>(form.AboutName),
          static_cast<QWidget*>(form.ExecLbl), static_cast<QWidget*>(form.CloseBtn)})
        EXPECT_EQ(control->font().pixelSize(), 12) << control->objectName().toStdString();
    EXPECT_TRUE(form.AboutName->font().bold());
    EXPECT_EQ(QFontInfo(form.ExecEdit->font()).fixedPitch(),
              QFontInfo(QFont(QStringLiteral("IPAGothic"))).fixedPitch());
}

} // namespace
