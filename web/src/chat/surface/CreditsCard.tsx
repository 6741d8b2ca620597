import { creditsLink } from "./creditsLink";

interface Props {
  serviceUrl: string;
  token: string;
  sceneId: string;
}

export function CreditsCard({ serviceUrl, token, sceneId }: Props) {
  return (
    <div className="quenro-chat-credits">
      <div className="quenro-chat-credits-head">
        <svg width="18" height="18" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8" aria-hidden="true">
          <rect x="3" y="5.5" width="18" height="13" rx="2.5" />
          <path d="M3 10h18M7 15h4" strokeLinecap="round" />
        </svg>
        <span className="quenro-chat-credits-title">Out of compute credits</span>
      </div>
      <p className="quenro-chat-credits-text">This world has used up its compute budget. Add credits to pick up right where you left off.</p>
      <a className="quenro-chat-credits-link" href={creditsLink(serviceUrl, token, sceneId)} target="_self">
        Add credits
        <svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
          <path d="M5 12h14M13 6l6 6-6 6" />
        </svg>
      </a>
      <p className="quenro-chat-credits-note">or connect your own API keys in Settings → Connections</p>
    </div>
  );
}
