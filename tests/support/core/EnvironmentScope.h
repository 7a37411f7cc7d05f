#pragma once

#include <QByteArray>

#include <optional>

// Sets or clears an environment variable while it lives, then puts back what was there
// before: the old value, or no variable at all.
class EnvironmentScope {
public:
    EnvironmentScope(const char *name, const std::optional<QByteArray> &value);
    ~EnvironmentScope();
    EnvironmentScope(const EnvironmentScope &) = delete;
    EnvironmentScope &operator=(const EnvironmentScope &) = delete;

private:
    const char *name_;
    std::optional<QByteArray> previous_;
};
