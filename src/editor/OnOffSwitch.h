#pragma once

#include <QAbstractButton>

namespace glintra {

// An on/off switch: a checkable button drawn as a sliding toggle. A click flips it; its
// `toggled` signal fires for changes made by code as well as by the user.
class OnOffSwitch : public QAbstractButton {
    Q_OBJECT
  public:
    explicit OnOffSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace glintra
