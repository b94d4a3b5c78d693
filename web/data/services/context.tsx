import { createContext, useContext, type ReactNode } from "react";
import type { EventView } from "@pellory/contract";
import type { ShortcutBinding } from "../../design/shortcuts";
import type { AppServices } from "./createServices";

const ServicesContext = createContext<AppServices | null>(null);

export function AppServicesProvider({ services, children }: { services: AppServices; children?: ReactNode }) {
  return <ServicesContext.Provider value={services}>{children}</ServicesContext.Provider>;
}

export function useAppServices(): AppServices {
  const services = useContext(ServicesContext);
  if (!services) throw new Error("useAppServices outside AppServicesProvider");
  return services;
}

export function useConfig() {
  return useAppServices().config;
}

/** The places subsystem screens plug into the app shell; any may be absent. */
export interface ShellSlots {
  principalSwitcher?: ReactNode;
  inbox?: ReactNode;
  /** Rendered under an open event's details, for that event. */
  eventPanelFooter?: (event: EventView) => ReactNode;
  railPeople?: ReactNode;
  overlays?: ReactNode;
  paletteGroup?: ReactNode;
  /** Keys of subsystem screens: tried after the shell's own, and listed with their labels in the shortcuts settings. */
  shortcuts?: readonly ShortcutBinding[];
}

const emptySlots: ShellSlots = Object.freeze({});
const SlotsContext = createContext<ShellSlots>(emptySlots);

export function ShellSlotsProvider({ slots, children }: { slots?: ShellSlots | undefined; children?: ReactNode }) {
  return <SlotsContext.Provider value={slots ?? emptySlots}>{children}</SlotsContext.Provider>;
}

export function useShellSlots(): ShellSlots {
  return useContext(SlotsContext);
}
