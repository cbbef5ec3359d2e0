#pragma once

// The Qt headers most sources of the program use, compiled once per build
// instead of once per batch of sources. Only Qt Core: a widget header would
// make the precompiled file several times larger for the sources that draw,
// and loading it would cost every other batch more than it saves.

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
