#pragma once

#include <QMap>
#include <QPixmap>
#include <QString>

namespace glintra {

// Named pictures loaded from the program's embedded images.
class PictureCollection {
  public:
    void add(const QString& name, const QString& resourcePath) {
        pictures_.insert(name, QPixmap(resourcePath));
    }
    QPixmap picture(const QString& name) const { return pictures_.value(name); }

  private:
    QMap<QString, QPixmap> pictures_;
};

}  // namespace glintra
