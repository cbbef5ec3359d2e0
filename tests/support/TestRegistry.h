#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Several Qt Test classes in one executable: each test source registers its
// class with VELMORA_TEST(Class); TestMain.cpp runs them all in order of name,
// or those named on the command line ("Class", "Class::function", "-class Class"),
// or one part of them ("-shard K/N", for N CTest entries side by side).
namespace TestRegistry {

using Factory = std::function<std::unique_ptr<QObject>()>;
bool add(const char *name, Factory factory);
int runAll(int argc, char **argv);

} // namespace TestRegistry

#define VELMORA_TEST(Class)                                                                        \
    namespace {                                                                                    \
    const bool Class##Registered =                                                                 \
        TestRegistry::add(#Class, [] { return std::unique_ptr<QObject>(new Class); });             \
    }
