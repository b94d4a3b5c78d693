export { HouseholdPage } from "./HouseholdPage";
export { HouseholdView, type HouseholdViewProps } from "./HouseholdView";
export { useHouseholdModel, householdRange, type HouseholdScope, type HouseholdChoice } from "./useHouseholdModel";
export { useHouseholdData, calendarsFreshMs, type HouseholdData } from "./useHouseholdData";
export { useKioskClock, type KioskClock } from "./useKioskClock";
export { crossedWallHour, inDimWindow } from "./kiosk";
export * from "./model";
