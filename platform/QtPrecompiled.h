#pragma once

// The Qt headers nearly every source of the program includes, compiled once
// per target instead of once per source.

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTextCursor>
#include <QTextDocument>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>
