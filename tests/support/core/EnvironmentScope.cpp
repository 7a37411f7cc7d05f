/*
 * Constructor and destructor share one helper, in which an empty optional means unset, so a
 * variable that was absent before becomes absent again.
 */
#include "EnvironmentScope.h"

#include <QtGlobal>

namespace {

void set_variable(const char *name, const std::optional<QByteArray> &value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

} // namespace

EnvironmentScope::EnvironmentScope(const char *name, const std::optional<QByteArray> &value)
    : name_(name),
      previous_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
{
    // previous_ must already hold the old value here, since this overwrites it.
    set_variable(name_, value);
}

EnvironmentScope::~EnvironmentScope()
{
    set_variable(name_, previous_);
}
