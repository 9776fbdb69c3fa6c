#pragma once
namespace Template::Scripts::Analytics {
// The analytics and ads components as content names them. Idempotent.
void RegisterAnalyticsTypes();
}  // namespace Template::Scripts::Analytics
