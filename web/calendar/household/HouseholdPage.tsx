import { useEffect } from "react";
import { useNavigate, useParams, useRouterState, useSearch } from "@tanstack/react-router";
import { isIsoDate } from "@pellory/contract";
import type { HouseholdSearch } from "./model";
import type { HouseholdScope } from "./useHouseholdModel";
import { HouseholdView } from "./HouseholdView";

/** The household route: a date that is no real date goes to today, the search kept, the entry replaced. */
export function HouseholdPage({ scope }: { scope: HouseholdScope }) {
  const { date } = useParams({ strict: false }) as { date?: string };
  const search = useSearch({ strict: false }) as HouseholdSearch;
  const searchStr = useRouterState({ select: (s) => s.location.searchStr });
  const navigate = useNavigate();
  const valid = typeof date === "string" && isIsoDate(date);
  useEffect(() => {
    if (!valid) void navigate({ href: `/household/${scope.today}${searchStr}`, replace: true });
  }, [valid, navigate, scope.today, searchStr]);
  if (!valid) return null;
  return <HouseholdView scope={scope} date={date} search={{ layout: search.layout, by: search.by, kiosk: search.kiosk }} />;
}
