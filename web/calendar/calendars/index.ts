// Which of the principal's calendars take new events.
export { writableCalendars, pickDefaultCalendar } from "./writable";
