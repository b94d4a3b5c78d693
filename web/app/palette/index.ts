// The command palette: navigation, views, sets, creation, settings, appearance, sign-out and event search.
export { CommandPalette } from "./CommandPalette";
export { eventOpenDate } from "./EventResults";
