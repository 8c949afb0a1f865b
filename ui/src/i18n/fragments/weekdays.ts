import type { DictionaryFragment } from '../fragment';

// Short weekday labels, Monday first, as the week strips and day columns show them.
export const fragment: DictionaryFragment = {
  en: {
    weeklyTasks: {
      dayMon: 'MON',
      dayTue: 'TUE',
      dayWed: 'WED',
      dayThu: 'THU',
      dayFri: 'FRI',
      daySat: 'SAT',
      daySun: 'SUN',
    },
  },
  pt: {
    weeklyTasks: {
      dayMon: 'SEG',
      dayTue: 'TER',
      dayWed: 'QUA',
      dayThu: 'QUI',
      dayFri: 'SEX',
      daySat: 'SÁB',
      daySun: 'DOM',
    },
  },
  es: {
    weeklyTasks: {
      dayMon: 'LUN',
      dayTue: 'MAR',
      dayWed: 'MIÉ',
      dayThu: 'JUE',
      dayFri: 'VIE',
      daySat: 'SÁB',
      daySun: 'DOM',
    },
  },
};
