#pragma once
// One registration function per game folder: its components, enums and
// config records, made known to the content loader. Idempotent.
void RegisterLevelsTypes();
void RegisterBoardTypes();
void RegisterUnitsTypes();
void RegisterBuildingTypes();
void RegisterHudTypes();

// Every type content may name: each engine folder's, the framework's, the
// utility library's, the analytics' and each game folder's. Idempotent.
void RegisterAllTypes();
