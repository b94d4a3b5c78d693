import { useEffect, type ReactNode } from "react";
import { QueryClientProvider } from "@tanstack/react-query";
import { PersistQueryClientProvider } from "@tanstack/react-query-persist-client";
import { RouterProvider, type AnyRouter } from "@tanstack/react-router";
import { TRPCProvider } from "../../data/api";
import { followCacheErasure, followEventWrites, persistOptions } from "../../data/cache";
import { usePreferences } from "../../design/preferences/preferences";
import { DensityProvider, ThemeProvider } from "../../design/theme";
import { resolveDensity } from "../../design/tokens/density";
import { AppServicesProvider, ShellSlotsProvider, type ShellSlots } from "../../data/services/context";
import type { AppServices } from "../../data/services/createServices";
import { useCoarsePointer } from "../../design/ui/mediaQuery";

function QueryLayer({ services, children }: { services: AppServices; children: ReactNode }) {
  const { queryClient, client, persister, config } = services;
  useEffect(() => followCacheErasure(queryClient), [queryClient]);
  useEffect(() => followEventWrites(queryClient), [queryClient]);
  const inner = (
    <TRPCProvider trpcClient={client} queryClient={queryClient}>
      {children}
    </TRPCProvider>
  );
  if (!persister) return <QueryClientProvider client={queryClient}>{inner}</QueryClientProvider>;
  return (
    <PersistQueryClientProvider
      client={queryClient}
      persistOptions={persistOptions(persister, config.version)}
      onSuccess={() => queryClient.resumePausedMutations()}
    >
      {inner}
    </PersistQueryClientProvider>
  );
}

function AppearanceLayer({ children }: { children: ReactNode }) {
  const theme = usePreferences((s) => s.theme);
  const setTheme = usePreferences((s) => s.setTheme);
  const density = usePreferences((s) => s.density);
  const coarse = useCoarsePointer();
  return (
    <ThemeProvider theme={theme} onThemeChange={setTheme}>
      <DensityProvider density={resolveDensity(density, coarse)} scope="document">
        {children}
      </DensityProvider>
    </ThemeProvider>
  );
}

export interface AppRootProps {
  services: AppServices;
  router: AnyRouter;
  slots?: ShellSlots;
}

/** The provider tree above the router. */
export function AppRoot({ services, router, slots = {} }: AppRootProps) {
  return (
    <AppServicesProvider services={services}>
      <QueryLayer services={services}>
        <AppearanceLayer>
          <ShellSlotsProvider slots={slots}>
            <RouterProvider router={router} />
          </ShellSlotsProvider>
        </AppearanceLayer>
      </QueryLayer>
    </AppServicesProvider>
  );
}
