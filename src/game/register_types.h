#pragma once
// One registration function per game folder: its components, enums and
// config records, made known to the content loader. Idempotent.
void RegisterLevelsTypes();
void RegisterBoardTypes();
void RegisterUnitsTypes();
void RegisterBuildingTypes();
void RegisterHudTypes();
