import { CalendarRouteView } from "../../calendar/views";

/** The calendar route's page: the grid views read their view and date from the address. */
export function CalendarRoute() {
  return <CalendarRouteView />;
}
