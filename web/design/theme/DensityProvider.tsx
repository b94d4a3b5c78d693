import { createContext, useContext, useEffect, type ReactNode } from "react";
import type { Density } from "../tokens/density";

const DensityContext = createContext<Density>("comfortable");

export interface DensityProviderProps {
  density?: Density;
  scope?: "local" | "document";
  className?: string;
  children?: ReactNode;
}

export function DensityProvider({ density = "comfortable", scope = "local", className, children }: DensityProviderProps) {
  useEffect(() => {
    if (scope !== "document" || typeof document === "undefined") return;
    document.documentElement.dataset.density = density;
  }, [scope, density]);

  const content = <DensityContext.Provider value={density}>{children}</DensityContext.Provider>;
  if (scope === "document") return content;
  return (
    <div data-density={density} className={className} style={className ? undefined : { display: "contents" }}>
      {content}
    </div>
  );
}

export function useDensity(): Density {
  return useContext(DensityContext);
}
