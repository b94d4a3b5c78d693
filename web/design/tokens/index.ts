export * from "./palette";
export * from "./density";
export * from "./semantic";
export {
  calendarHue,
  hexToOklch,
  hueFromId,
  hueToHex,
  nearestPaletteHue,
  oklchToHex,
  type Oklch,
} from "./colour";
