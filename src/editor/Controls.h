#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QString>
#include <QTabWidget>
#include <initializer_list>
#include <string>

namespace glintra {

// Small builders for the dialogs' controls: each gets its name as objectName and its place.

template <typename W>
W* place(W* widget, const QString& name, const QRect& at) {
    widget->setObjectName(name);
    widget->setGeometry(at);
    return widget;
}

// Labels show their text as plain text: some texts come from the network.
inline QLabel* label(QWidget* parent, const QString& name, const QString& text, const QRect& at) {
    auto* l = place(new QLabel(text, parent), name, at);
    l->setTextFormat(Qt::PlainText);
    return l;
}

inline QLineEdit* edit(QWidget* parent, const QString& name, const QString& text, const QRect& at) {
    return place(new QLineEdit(text, parent), name, at);
}

// No button is a default button: Return in an edit repairs the edit and closes nothing.
inline QPushButton* button(QWidget* parent, const QString& name, const QString& text,
                           const QRect& at) {
    auto* b = place(new QPushButton(text, parent), name, at);
    b->setAutoDefault(false);
    return b;
}

inline QRadioButton* radio(QWidget* parent, const QString& name, const QString& text,
                           const QRect& at) {
    return place(new QRadioButton(text, parent), name, at);
}

inline QCheckBox* check(QWidget* parent, const QString& name, const QString& text,
                        const QRect& at) {
    return place(new QCheckBox(text, parent), name, at);
}

inline QGroupBox* group(QWidget* parent, const QString& name, const QString& title,
                        const QRect& at) {
    return place(new QGroupBox(title, parent), name, at);
}

// The advanced dialogs' tab control: outputs 1 to 16 on the first tab, 17 to 32 on the second.
struct OutputTabs {
    QTabWidget* tabs;
    QWidget* first;
    QWidget* second;
};
inline OutputTabs outputTabs(QWidget* parent, const QRect& at) {
    auto* tabs = place(new QTabWidget(parent), QStringLiteral("TabControl1"), at);
    auto* first = new QWidget;
    first->setObjectName(QStringLiteral("TabItem1"));
    tabs->addTab(first, QStringLiteral("Outputs 1-16"));
    auto* second = new QWidget;
    second->setObjectName(QStringLiteral("TabItem2"));
    tabs->addTab(second, QStringLiteral("Outputs 17-32"));
    return {tabs, first, second};
}

inline std::string utf8(const QString& text) {
    return text.toStdString();
}
inline QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

// Shows or hides, enables or disables, a group of controls that go together.
inline void showAll(std::initializer_list<QWidget*> widgets, bool visible) {
    for (QWidget* w : widgets) w->setVisible(visible);
}
inline void enableAll(std::initializer_list<QWidget*> widgets, bool enabled) {
    for (QWidget* w : widgets) w->setEnabled(enabled);
}

// Sets an edit's text only when it differs, so an accepted text keeps its cursor and undo.
inline void setTextIfChanged(QLineEdit* edit, const std::string& text) {
    const QString q = qtext(text);
    if (edit->text() != q) edit->setText(q);
}

}  // namespace glintra
