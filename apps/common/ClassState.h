#pragma once
// The gameplay's class-wide state, all of it in one list: Instance slots, ports, timers and
// flags that live in statics and so survive scene reloads. ResetClassState() puts every one
// back to its start value, as a fresh process has it; hosts call it before the first scene and
// tests before each case.
namespace host {

void ResetClassState();

}  // namespace host
