/*
 * Tests how the message window lays out a message and mode: label rows for one to three lines,
 * caption and button texts, width taken from the widest line within the screen, and where the
 * buttons go. Layout is checked without showing the window, through windowFor, which sets the
 * shared message state before building the window and calling layoutForMessage. The question entry
 * point is tested by pressing a button in the real modal window, and one test saves a screenshot
 * and checks which texts are visible.
 */
#include "support/modal_watch.h"
#include "support/qt_printers.h"
#include "support/screenshots.h"
#include "support/window_input.h"
#include "ui/message_window.h"
#include "ui/window_presenter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Lays the window out for a message and mode as an entry point would.
std::unique_ptr<TfmErrorMess> windowFor(const QString& message, const QString& mode)
{
    // Message and mode are set in the shared state before the window is built and laid out.
    MessageWindowState::message = message;
    MessageWindowState::mode = mode;
    auto window = std::make_unique<TfmErrorMess>();
    window->layoutForMessage();
    return window;
}

int textWidth(const TfmErrorMess& window, const QString& text)
{
    // Measured with the message label's own font, the same font the width check expects the window
    // to use.
    return window.laMessage()->fontMetrics().horizontalAdvance(text);
}

TEST(MessageWindow, OneLineQuestion)
{
    // In these tests a blank first mode character gives the Error caption, and a blank second
    // character hides Cancel.
    const auto window = windowFor(QStringLiteral("Backup Files"), QStringLiteral("YN "));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Information"));
    // One line sits at y 26; two lines sit at 16 and 36; three at 6, 26 and 46, so each extra line
    // moves the block up 10, with 20 between rows.
    EXPECT_EQ(window->laMessage()->y(), 26);
    EXPECT_TRUE(window->laMessage2()->isHidden());
    EXPECT_TRUE(window->laMessage3()->isHidden());
    EXPECT_GE(window->width(), 160);
    EXPECT_EQ(window->btOK()->text(), QStringLiteral("Yes"));
    EXPECT_EQ(window->btCancel()->text(), QStringLiteral("No"));
    EXPECT_FALSE(window->btCancel()->isHidden());
    // Side by side about the centre.
    const int width = window->width();
    // For example, at width 160 OK's right edge falls at 70 and Cancel starts at 85, leaving a gap
    // of 15.
    EXPECT_NEAR(window->btOK()->x(), width / 2.0 - 10 - window->btOK()->width(), 0.5);
    EXPECT_NEAR(window->btCancel()->x(), width / 2.0 + 5, 0.5);
    EXPECT_LT(window->btOK()->x() + window->btOK()->width(), window->btCancel()->x());
}

TEST(MessageWindow, TwoLineConfirmation)
{
    const auto window = windowFor(QStringLiteral("Restore the table?\nAll rows are replaced"),
                                  QStringLiteral("OC "));
    EXPECT_EQ(window->laMessage()->y(), 16);
    EXPECT_EQ(window->laMessage2()->y(), 36);
    EXPECT_TRUE(window->laMessage3()->isHidden());
    EXPECT_EQ(window->btOK()->text(), QStringLiteral("OK"));
    EXPECT_EQ(window->btCancel()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Information"));
}

TEST(MessageWindow, ThreeLinesAndTheDesignTopsCase)
{
    const auto three = windowFor(QStringLiteral("a\nb\nc"), QStringLiteral("  "));
    EXPECT_EQ(three->laMessage()->y(), 6);
    EXPECT_EQ(three->laMessage2()->y(), 26);
    EXPECT_EQ(three->laMessage3()->y(), 46);

    const auto gap = windowFor(QStringLiteral("a\n\nc"), QStringLiteral("  "));
    // With an empty middle line the rows come out at 7, 27 and 29 instead of 6, 26 and 46.
    EXPECT_EQ(gap->laMessage()->y(), 7);
    EXPECT_EQ(gap->laMessage2()->y(), 27);
    EXPECT_EQ(gap->laMessage3()->y(), 29);
}

TEST(MessageWindow, FourLinesShowThree)
{
    // Lines after the third are dropped.
    const auto window = windowFor(QStringLiteral("one\ntwo\nthree\nfour"), QStringLiteral("  "));
    EXPECT_EQ(window->laMessage()->text(), QStringLiteral("one"));
    EXPECT_EQ(window->laMessage2()->text(), QStringLiteral("two"));
    EXPECT_EQ(window->laMessage3()->text(), QStringLiteral("three"));
}

TEST(MessageWindow, WidthFollowsTheWidestLine)
{
    const QString shortLine = QStringLiteral("Hi");
    // 160 is the smallest width; a wider line sets the width to its text width plus 25.
    EXPECT_EQ(windowFor(shortLine, QStringLiteral("  "))->width(), 160);

    const QString longLine =
        QStringLiteral("Unable to Connect to Scanner Port and something more besides");
    const auto window = windowFor(QStringLiteral("x\n") + longLine, QStringLiteral("  "));
    EXPECT_EQ(window->width(), textWidth(*window, longLine) + 25);
    // Each label is centred: left = round(width / 2 - label width / 2 - 2).
    const QLabel* label = window->laMessage2();
    EXPECT_NEAR(label->x(), window->width() / 2.0 - label->width() / 2.0 - 2, 0.5);
}

TEST(MessageWindow, LinesWiderThanTheScreenAreCutAndTheWindowStaysOnIt)
{
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    const struct
    {
        const char* what;
        QString line;
    } cases[] = {
        {"a line a little wider than the screen", QString(screenWidth / 4, QLatin1Char('W'))},
        {"a ten megabyte value", QString(10 * 1024 * 1024, QLatin1Char('x'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto window = windowFor(QStringLiteral("Failed:\n") + c.line, QStringLiteral("  "));
        // Each cut line ends in the ellipsis U+2026, and the window stays no wider than the screen
        // less 25.
        EXPECT_LE(window->frameGeometry().width(), screenWidth);
        EXPECT_LE(window->width(), screenWidth - 25);
        EXPECT_TRUE(window->laMessage2()->text().endsWith(QChar(0x2026)));
        EXPECT_LE(window->laMessage2()->x() + window->laMessage2()->width(), window->width());
        // The buttons stay inside the window.
        EXPECT_LE(window->findChild<QPushButton*>(QStringLiteral("btOK"))->geometry().right(),
                  window->width());
    }
}

TEST(MessageWindow, MessageModeShowsOneCentredOkAndErrorCaption)
{
    const auto window = windowFor(QStringLiteral("Invalid Password"), QStringLiteral("  "));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Error"));
    EXPECT_TRUE(window->btCancel()->isHidden());
    EXPECT_EQ(window->btOK()->text(), QStringLiteral("OK"));
    // A lone OK is centred with the same 2-pixel shift to the left as the labels.
    EXPECT_NEAR(window->btOK()->x(), (window->width() - window->btOK()->width()) / 2.0 - 2, 0.5);
}

TEST(MessageWindow, SecondBlankShowsOneButtonButKeepsInformationCaption)
{
    const auto window = windowFor(QStringLiteral("Saved"), QStringLiteral("O  "));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Information"));
    EXPECT_TRUE(window->btCancel()->isHidden());
}

// The real entry points run the real modal window; the button is pressed in it.
bool answerWith(const char* buttonName, const QString& message, const QString& mode)
{
    // The watch is made before askQuestion runs the modal window, so the click happens inside it,
    // and answered() shows that it did.
    const auto question = kvtest::WhenModal<TfmErrorMess>([buttonName](TfmErrorMess& window) {
        kvtest::ClickButton(window, QLatin1String(buttonName));
    });
    WindowPresenter windows;
    const bool answer = windows.askQuestion(message, mode);
    EXPECT_TRUE(question->answered());
    return answer;
}

TEST(MessageWindow, AskQuestionReturnsTheButtonPressed)
{
    // OK returns true and Cancel false, both with Yes/No and with OK/Cancel modes given without a
    // third character.
    EXPECT_TRUE(answerWith("btOK", QStringLiteral("Backup Files"), QStringLiteral("YN")));
    EXPECT_FALSE(answerWith("btCancel", QStringLiteral("Backup Files"), QStringLiteral("YN")));
    EXPECT_TRUE(answerWith("btOK", QStringLiteral("Restore?"), QStringLiteral("OC")));
}

TEST(MessageWindow, ScreenshotOfATwoButtonQuestion)
{
    const auto window = windowFor(QStringLiteral("Backup Files"), QStringLiteral("YN "));
    window->show();
    QApplication::processEvents();
    const QString path = kvtest::saveScreenshot(*window, QStringLiteral("question_yes_no"));
    EXPECT_FALSE(QPixmap(path).isNull());
    // What the picture shows: the question and its two answers, nothing else.
    EXPECT_EQ(kvtest::VisibleTexts(*window),
              (QStringList{"Backup Files", "Information", "No", "Yes"}));
    EXPECT_TRUE(window->btOK()->isEnabled());
    EXPECT_TRUE(window->btCancel()->isEnabled());
}

} // namespace
