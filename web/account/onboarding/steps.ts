export const onboardingStepIds = ["profile", "connect", "calendars", "set"] as const;
export type OnboardingStepId = (typeof onboardingStepIds)[number];

export function isOnboardingStep(value: unknown): value is OnboardingStepId {
  return typeof value === "string" && (onboardingStepIds as readonly string[]).includes(value);
}

/** The onboarding address of a step, keeping the connection it is about. */
export function onboardingHref(step: OnboardingStepId, connection?: string | null): string {
  const query = new URLSearchParams({ step });
  if (connection) query.set("connection", connection);
  return `/onboarding?${query.toString()}`;
}
