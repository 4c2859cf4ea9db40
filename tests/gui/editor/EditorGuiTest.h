#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "EditorWindows.h"
#include "GuiTestSupport.h"

namespace glintra::test {

// Text of a one-decimal number with the locale's decimal separator: dec("2.3") is "2,3" in a
// German locale.
inline QString dec(const char* text) {
    return QString::fromLatin1(text).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

inline void activate(QWidget* window) {
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
        << qPrintable(window->objectName()) << " did not become the active window";
}

// Replaces an edit's text as a user does: focus it, select everything, type.
inline void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
    } else {
        QTest::keyClicks(edit, text);
    }
}

// Leaves the focused control with Tab.
inline void leave(QWidget* edit) {
    ASSERT_TRUE(edit->hasFocus()) << qPrintable(edit->objectName()) << " does not have focus";
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_FALSE(edit->hasFocus()) << qPrintable(edit->objectName()) << " kept the focus";
}

inline void typeAndLeave(QLineEdit* edit, const QString& text) {
    typeInto(edit, text);
    leave(edit);
}

// Clicks a button; radio buttons and check boxes on their indicator.
inline void click(QAbstractButton* button) {
    const bool indicator = qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button);
    const QPoint at = indicator ? QPoint(8, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

// Chooses item `index` of a drop-down list: open the list with a click, move to the item,
// press Return. Only the chosen item becomes current, as with a click on it.
inline void choose(QComboBox* list, int index) {
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rect().center());
    QAbstractItemView* items = list->view();
    ASSERT_TRUE(QTest::qWaitFor([items] { return items->isVisible(); }))
        << qPrintable(list->objectName()) << " did not open";
    items->setCurrentIndex(list->model()->index(0, 0));
    for (int k = 0; k < index; ++k) QTest::keyClick(items, Qt::Key_Down);
    QTest::keyClick(items, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([items] { return !items->isVisible(); }));
}

// Moves a slider to its minimum and then `steps` steps up with the keyboard.
inline void slideTo(QSlider* slider, int steps) {
    slider->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(slider, Qt::Key_Home);
    for (int k = 0; k < steps; ++k) QTest::keyClick(slider, Qt::Key_Right);
}

// Runs `user` once `dialog` has opened modally (the click that opens it blocks until it
// closes); `user` must close it.
inline void whenOpen(QDialog* dialog, std::function<void()> user) {
    QTimer::singleShot(0, dialog, [dialog, user] {
        if (!QTest::qWaitFor([dialog] { return dialog->isVisible(); }, 5000)) {
            ADD_FAILURE() << "the dialog did not open";
            return;
        }
        activate(dialog);
        user();
    });
}

// The configuration dialogs on one record, filled as a flow fills them, the configuration
// dialog shown and active.
class EditorTest : public ::testing::Test {
  protected:
    // Fills the dialogs; the configuration dialog stays hidden.
    EditorWindows& prepare(TGlintraCtrl record) {
        windows_ = std::make_unique<EditorWindows>(std::move(record));
        windows_->fillLikeAFlow();
        return *windows_;
    }
    // Fills the dialogs and shows the configuration dialog.
    EditorWindows& open(TGlintraCtrl record) {
        prepare(std::move(record));
        activate(windows_->config.get());
        return *windows_;
    }

    TGlintraConfig& config() { return *windows_->config; }
    TGlintraAdv& advanced() { return *windows_->advanced; }
    TGlintraAdvRGB& advancedRgb() { return *windows_->advancedRgb; }
    TGlintraCtrl& record() { return windows_->record; }

    template <typename T>
    T* in(QWidget* window, const char* name) {
        return control<T>(window, name);
    }
    template <typename T>
    T* inConfig(const char* name) {
        return control<T>(windows_->config.get(), name);
    }

    // Shows the configuration dialog's tab that holds `widget`, as a user would before typing.
    void showTabOf(QWidget* widget) {
        QTabWidget* tabs = windows_->config->TabControl1;
        for (int t = 0; t < tabs->count(); ++t) {
            if (tabs->widget(t)->isAncestorOf(widget)) tabs->setCurrentIndex(t);
        }
    }

    ScriptedMessageBoxes messages;

  private:
    std::unique_ptr<EditorWindows> windows_;
};

// Drivers used across the tests.
inline constexpr Driver kWs2811{u"WS2811", 2, 3, 0};     // RGB or RGBW, slow or fast
inline constexpr Driver kSk6812{u"SK6812", 1, 1, 0};     // RGBW only, fixed slow
inline constexpr Driver kApa102{u"APA102", 0, 4, 0};     // RGB only, adjustable clock
inline constexpr Driver kExpander{u"UCS8904", 2, 2, 1};  // either, fixed fast, expandable
inline constexpr Driver kCondenser{u"TM1814", 0, 0, 2};  // RGB only, no speed, condensable

}  // namespace glintra::test
