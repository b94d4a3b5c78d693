import { Button } from "react-aria-components";
import "./providerButtons.css";

export type SocialProvider = "google" | "microsoft" | "apple";

export const socialProviders: readonly SocialProvider[] = ["google", "microsoft", "apple"];

export const providerButtonLabels: Readonly<Record<SocialProvider, string>> = Object.freeze({
  google: "Continue with Google",
  microsoft: "Sign in with Microsoft",
  apple: "Continue with Apple",
});

function GoogleMark() {
  return (
    <svg width="20" height="20" viewBox="0 0 48 48" aria-hidden="true">
      <path fill="#EA4335" d="M24 9.5c3.54 0 6.71 1.22 9.21 3.6l6.85-6.85C35.9 2.38 30.47 0 24 0 14.62 0 6.51 5.38 2.56 13.22l7.98 6.19C12.43 13.72 17.74 9.5 24 9.5z" />
      <path fill="#4285F4" d="M46.98 24.55c0-1.57-.15-3.09-.38-4.55H24v9.02h12.94c-.58 2.96-2.26 5.48-4.78 7.18l7.73 6c4.51-4.18 7.09-10.36 7.09-17.65z" />
      <path fill="#FBBC05" d="M10.53 28.59c-.48-1.45-.76-2.99-.76-4.59s.27-3.14.76-4.59l-7.98-6.19C.92 16.46 0 20.12 0 24c0 3.88.92 7.54 2.56 10.78l7.97-6.19z" />
      <path fill="#34A853" d="M24 48c6.48 0 11.93-2.13 15.89-5.81l-7.73-6c-2.15 1.45-4.92 2.3-8.16 2.3-6.26 0-11.57-4.22-13.47-9.91l-7.98 6.19C6.51 42.62 14.62 48 24 48z" />
    </svg>
  );
}

function MicrosoftMark() {
  return (
    <svg width="21" height="21" viewBox="0 0 21 21" aria-hidden="true">
      <rect x="1" y="1" width="9" height="9" fill="#F25022" />
      <rect x="11" y="1" width="9" height="9" fill="#7FBA00" />
      <rect x="1" y="11" width="9" height="9" fill="#00A4EF" />
      <rect x="11" y="11" width="9" height="9" fill="#FFB900" />
    </svg>
  );
}

function AppleMark() {
  return (
    <svg width="17" height="17" viewBox="0 0 17 17" aria-hidden="true" fill="currentColor">
      <path d="M13.9 9.03c-.02-2.07 1.69-3.07 1.77-3.12-.97-1.41-2.47-1.6-3-1.62-1.27-.13-2.49.75-3.14.75-.65 0-1.64-.73-2.7-.71-1.39.02-2.67.81-3.38 2.05-1.44 2.5-.37 6.21 1.04 8.24.69.99 1.5 2.11 2.57 2.07 1.03-.04 1.42-.67 2.67-.67 1.24 0 1.6.67 2.69.65 1.11-.02 1.81-1.01 2.49-2.01.78-1.15 1.11-2.26 1.12-2.32-.02-.01-2.15-.83-2.17-3.28zM11.86 2.96c.57-.69.95-1.64.85-2.6-.82.03-1.81.55-2.4 1.23-.53.61-.99 1.58-.86 2.52.91.07 1.84-.46 2.41-1.15z" />
    </svg>
  );
}

const marks: Record<SocialProvider, () => React.JSX.Element> = { google: GoogleMark, microsoft: MicrosoftMark, apple: AppleMark };

export function ProviderButton({ provider, isDisabled, onPress }: { provider: SocialProvider; isDisabled: boolean; onPress: () => void }) {
  const Mark = marks[provider];
  return (
    <Button className={`provider-button provider-${provider}`} isDisabled={isDisabled} onPress={onPress}>
      <Mark />
      <span>{providerButtonLabels[provider]}</span>
    </Button>
  );
}
