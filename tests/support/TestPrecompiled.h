#pragma once

// Qt's test headers on top of the program's own precompiled set.

#include "platform/QtPrecompiled.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
