#pragma once

#include <QMap>
#include <QPixmap>
#include <QString>

namespace glintra {

// Named pictures from the program's embedded images, each decoded when first asked for, so
// that pictures nobody shows cost nothing at start.
class PictureCollection {
  public:
    void add(const QString& name, const QString& resourcePath) {
        paths_.insert(name, resourcePath);
        pictures_.remove(name);
    }
    QPixmap picture(const QString& name) const {
        auto found = pictures_.find(name);
        if (found == pictures_.end()) found = pictures_.insert(name, QPixmap(paths_.value(name)));
        return *found;
    }

  private:
    QMap<QString, QString> paths_;
    mutable QMap<QString, QPixmap> pictures_;
};

}  // namespace glintra
