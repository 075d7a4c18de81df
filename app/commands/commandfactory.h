// The command factory: one row per command id with the class that answers it and its constructor
// values. A class still to come answers through CCommandPending, which keeps the row's class name.
#pragma once

#include <cstdint>
#include <type_traits>

#include "app/commands/commandbase.h"

using CommandCreator = CCommandBase *(*)(int32_t id, const int32_t *values);

struct COMMANDFACTORYROW {
  int32_t id;
  const char *className;
  CommandCreator create;  // none: the class is still to come
  int32_t valueCount;
  int32_t values[3];
};

// The creator of a row: the id and as many of the row's values as the class takes.
template <class Command>
CCommandBase *MakeCommand(int32_t id, const int32_t *v) {
  if constexpr (std::is_constructible_v<Command, int32_t, int32_t, int32_t, int32_t>)
    return new Command(id, v[0], v[1], v[2]);
  else if constexpr (std::is_constructible_v<Command, int32_t, int32_t, int32_t>)
    return new Command(id, v[0], v[1]);
  else if constexpr (std::is_constructible_v<Command, int32_t, int32_t>)
    return new Command(id, v[0]);
  else
    return new Command(id);
}

// A command whose class has not been built: never available, never done.
class CCommandPending : public CCommandBase {
 public:
  CCommandPending(int32_t id, const COMMANDFACTORYROW &row);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;

  const char *className;
  int32_t valueCount;
  int32_t values[3];
};

// A new command object for the id, owned by the caller; none for an id without a class or when memory
// ran out.
CCommandBase *CreateCommand(int32_t id);
// The factory's row of the id, or none.
const COMMANDFACTORYROW *FindCommandRow(int32_t id);
