export { createServices, type AppServices, type ServiceOptions } from "./createServices";
export { AppRoot, type AppRootProps } from "./AppRoot";
export { AppServicesProvider, useAppServices, useConfig, useShellSlots, ShellSlotsProvider, type ShellSlots } from "./context";
export { emitCommand, useCommand, type AppCommand } from "./commandBus";
export { useMediaQuery, useCoarsePointer, useWideScreen } from "./mediaQuery";
