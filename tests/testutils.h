#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

namespace testutils {

// Path of a fixture in tests/data.
inline QString fixture(const QString& name) {
    return QStringLiteral(MARQUETTA_TEST_DATA) + QLatin1Char('/') + name;
}

// A fresh folder per test, removed with everything in it afterwards.
class Sandbox {
  public:
    Sandbox() { QVERIFY2(dir_.isValid(), "cannot create a temporary folder"); }
    QString path(const QString& name = QString()) const {
        return name.isEmpty() ? dir_.path() : dir_.filePath(name);
    }
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
        return file.fileName();
    }

  private:
    QTemporaryDir dir_;
};

// Points the process's temporary folder (TMPDIR) at a fresh folder while it
// lives: a test that counts what the program leaves in the temporary folder
// then never counts what tests running at the same time put there.
class OwnTemporaryFolder {
  public:
    OwnTemporaryFolder()
        : before_(qgetenv("TMPDIR")), hadBefore_(qEnvironmentVariableIsSet("TMPDIR")) {
        QVERIFY2(dir_.isValid(), "cannot create a temporary folder");
        qputenv("TMPDIR", QFile::encodeName(dir_.path()));
    }
    ~OwnTemporaryFolder() {
        if (hadBefore_) {
            qputenv("TMPDIR", before_);
        } else {
            qunsetenv("TMPDIR");
        }
    }
    OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
    OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;

  private:
    QTemporaryDir dir_;
    QByteArray before_;
    bool hadBefore_;
};

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Largest difference of any channel between two pictures of the same size, or
// 256 when the sizes differ. Lossy codecs are compared with a tolerance.
inline int maxChannelDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 256;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])),
                              std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col])),
                              std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
        }
    }
    return worst;
}

// Number of pixels that differ from the given colour.
inline qsizetype countPixelsNot(const QImage& image, QRgb colour) {
    const QImage x = image.convertToFormat(QImage::Format_ARGB32);
    qsizetype n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) n += p[col] != colour;
    }
    return n;
}

}  // namespace testutils
