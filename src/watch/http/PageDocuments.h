#pragma once

// The page and its login form as served: each one document with its style and script inside
// (the page needs nothing from elsewhere and works with no Internet), put together from the
// files under page/ compiled in as resources. Each comes with a Content-Security-Policy that
// lets run only its own script and style, so a nickname that looks like markup stays text.

#include <QByteArray>
#include <QString>

namespace glintra::watch {

class PageDocuments {
  public:
    PageDocuments();

    QByteArray page(int intervalSeconds) const;
    // `message` says why the form is shown again ("that token is not right"); may be empty.
    QByteArray login(const QString& message) const;

    const QByteArray& pagePolicy() const { return pagePolicy_; }
    const QByteArray& loginPolicy() const { return loginPolicy_; }

  private:
    QByteArray page_;
    QByteArray login_;
    QByteArray pagePolicy_;
    QByteArray loginPolicy_;
};

}  // namespace glintra::watch
