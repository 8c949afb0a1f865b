/** Keys of the full weekday names, Monday first (index 0 is weekday number 1). */
export const WEEKDAY_FULL_KEYS = [
  'weeklyTasks.dayMonFull',
  'weeklyTasks.dayTueFull',
  'weeklyTasks.dayWedFull',
  'weeklyTasks.dayThuFull',
  'weeklyTasks.dayFriFull',
  'weeklyTasks.daySatFull',
  'weeklyTasks.daySunFull',
] as const;
