export { createServices, type AppServices, type ServiceOptions } from "../../data/services/createServices";
export { AppRoot, type AppRootProps } from "./AppRoot";
export { AppServicesProvider, useAppServices, useConfig, useShellSlots, ShellSlotsProvider, type ShellSlots } from "../../data/services/context";
export { emitCommand, useCommand, type AppCommand } from "../../data/services/commandBus";
export { useMediaQuery, useCoarsePointer, useWideScreen } from "../../design/ui/mediaQuery";
