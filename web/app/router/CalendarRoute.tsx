import { CalendarRouteView } from "../../calendar/views";
import { useShell } from "../shell/context";

/** The calendar route's page: the grid views read their view and date from the address. */
export function CalendarRoute() {
  return <CalendarRouteView scope={useShell()} />;
}
