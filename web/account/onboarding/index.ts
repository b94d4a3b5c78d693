export { OnboardingPage } from "./OnboardingPage";
export { CalendarSettingsRow, type CalendarSettingsRowProps, type CalendarPatch } from "./CalendarSettingsRow";
export { connectStartUrl, connectHref, canConnectInApp, isOpenableAuthorizeUrl } from "./connectStart";
export { saveContinueOnboarding, takeContinueOnboarding, continueOnboardingKey } from "./continueRecord";
export { pickNewConnection, firstFreeHotkey, shortAccountLabel } from "./choices";
export { useAppConnect, type AppConnect } from "./useAppConnect";
