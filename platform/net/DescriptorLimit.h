#pragma once
// The process's limit on open descriptors, which bounds how many connections a server can hold.

// Raises the soft limit toward the hard one, up to kDescriptorCeiling, as servers do at start: a
// desktop session's soft limit of 1 024 would leave the web server room for half as many clients
// as it can serve. Never lowers it. Returns the soft limit in force afterwards (-1 when unknown).
// Call once at start, before threads that open descriptors.
constexpr long kDescriptorCeiling = 8192;  // programs started from here inherit it
long RaiseDescriptorLimit(long ceiling = kDescriptorCeiling);
